// The server's memory allocator. The server runs on jemalloc instead of the C library's
// allocator: with dozens of event threads building and freeing large replies, the C library's
// arenas were shared and locked, and the thread that answers every connection waited up to a
// tenth of a second on an arena lock held by an event thread (a new page was slow to open
// while a crowd logged in). jemalloc keeps a cache per thread.
//
// Freed pages go back to the system within about a second (a background thread does it), and
// the per-thread caches keep only small blocks (the many event threads would each keep large
// ones), so that what the server holds follows what its sessions hold. A thread allocates from
// the arena of the processor it runs on (one arena a processor instead of four): the sessions'
// blocks lie in fewer, fuller pages (about 0.15 MB less a session with a 2,000-table plan), and
// two threads on one processor never allocate at the same moment.
extern "C" {
const char* malloc_conf =
    "background_thread:true,dirty_decay_ms:1000,muzzy_decay_ms:0,tcache_max:1024,percpu_arena:percpu";
}
