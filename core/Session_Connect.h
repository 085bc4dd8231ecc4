#pragma once
// Connecting a browser session to its database: a new installation without any data source
// first gets the embedded default database; the session's connection controller (made once
// and kept in the session module's DBConnector) opens the configured data source, or starts
// the connection wizard when none is configured or it cannot be opened; an opened connection
// is then upgraded to the program's schema version.
//
// A page nobody has logged into holds no connection: it opens one only for what it reads (the
// global settings, the login check) and lets it go again; a logged-in session keeps its own
// (on a database server, its handle is shared with other sessions between events).
#include <chrono>
#include <string>

class TUniMainModule;

enum class TSessionDatabase {
    Open,    // the session connection is open
    Busy,    // the data source is full or unreachable at the moment: say so and try again later
    Closed,  // not configured or cannot be opened (the wizard or its question was offered)
};

// Opens the session connection when it is not open. RightToLeft: the language of the
// controller's own messages.
TSessionDatabase ConnectSessionDatabase(TUniMainModule& Module, bool RightToLeft);
// Closes the session connection while nobody is logged in.
void ReleaseAnonymousConnection(TUniMainModule& Module);
// What a page says while the data source is full; Retrying: the page tries again by itself.
std::string DataSourceBusyText(bool RightToLeft, bool Retrying);
// What a page says after ConnectSessionDatabase answered Busy: full, or not reachable.
std::string DataSourceWaitText(const TUniMainModule& Module, bool RightToLeft, bool Retrying);
// A logged-in session whose connection went unused for UnusedFor gives it back; the connection
// opens again at its next statement, with everything bound to it kept (datasets, settings).
void ReleaseIdleConnection(TUniMainModule& Module, std::chrono::steady_clock::duration UnusedFor);
// At the end of each event: a connection whose handle stays warm for others when given back
// (a database server's) gives it back, so that a room of sessions needs only as many as run
// at once; an embedded file's stays with the session.
void ReleaseSharedConnection(TUniMainModule& Module);
// Before a blocking question waits for its answer: the same, in the middle of an event (the
// next statement takes a connection again). Answers whether the session still holds an open
// transaction, which no person's pause may hold for long.
bool PauseForQuestion(TUniMainModule& Module);

// The screen key under which the connection wizard registers its opener.
inline constexpr const char* kConnectionWizardKey = "Select_New_Connection";
