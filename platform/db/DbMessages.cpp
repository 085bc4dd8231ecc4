/*
 * Turns an exception from the data layer into a sentence for the user, in Arabic or English. A
 * ValueRefused gives its own text. Any other DbError is looked up by its SQLSTATE in an ordered
 * table, where the first entry that matches wins, and falls back to a general message. An
 * exception that is not a DbError gets an empty string, so a caller can tell that there is no text
 * for users.
 */
#include "platform/db/DbMessages.h"

#include "platform/db/DbError.h"

namespace db {
namespace {

struct Message {
    // A five-character key must equal the error's state exactly. A two-character key matches every
    // state that begins with it.
    const char* state;  // a whole SQLSTATE, or its two-character class
    const char* arabic;
    const char* english;
};

// Most specific first: whole codes, then classes.
const Message kMessages[] = {
    {sqlstate::kCommittedNotFlushed,
     "تم حفظ البيانات، ولكن قرص الخادم أبلغ عن خطأ أثناء كتابتها. يرجى إبلاغ مدير النظام لفحص القرص.",
     "The save is stored, but the server's disk reported an error while writing it. Please tell the administrator "
     "to check the disk."},
    {sqlstate::kWritesStopped,
     "لم يتم الحفظ: أبلغ قرص الخادم عن خطأ، ولن تقبل قاعدة البيانات أي تعديل حتى يتم فحصها. يمكن متابعة الاطلاع على "
     "البيانات. يرجى إبلاغ مدير النظام.",
     "Nothing was saved: the server's disk reported an error, and the database takes no changes until it has been "
     "checked. Reading goes on. Please tell the administrator."},
    {sqlstate::kDiskFull, "لم يتم الحفظ: قرص الخادم ممتلئ. يرجى إبلاغ مدير النظام.",
     "Nothing was saved: the server's disk is full. Please tell the administrator."},
    {sqlstate::kCommitOutcomeUnknown,
     "انقطع الاتصال بقاعدة البيانات أثناء حفظ هذه العملية، وقد تكون حُفظت. راجع ما تم حفظه قبل تكرارها.",
     "The connection to the database was lost while this action was being stored; it may have been stored. Look at "
     "what is stored before doing it again."},
    {sqlstate::kRowChanged, "قام مستخدم آخر بتعديل هذا السجل أو حذفه، ولم يتم الحفظ. افتحه مرة أخرى لترى ما تم حفظه.",
     "Another user changed or deleted this record, and nothing was saved. Open it again to see it as stored."},
    {sqlstate::kTooManyConnections, "قاعدة البيانات مشغولة حالياً. يرجى المحاولة مرة أخرى بعد ثوانٍ.",
     "The database is busy at the moment. Please try again in a few seconds."},
    {sqlstate::kUniqueViolation, "هذا السجل موجود بالفعل، ولا يمكن حفظه مرتين.",
     "This record exists already and cannot be stored twice."},
    {"23503", "هذا السجل مرتبط ببيانات أخرى، ولا يمكن حفظ هذا التعديل.",
     "This record is linked to other data; the change cannot be stored."},
    {"23502", "توجد قيمة مطلوبة لم يتم إدخالها.", "A required value is missing."},
    {"22003", "قيمة رقمية أكبر من المسموح به.", "A number is larger than the database can store."},
    {"40001", "قام مستخدم آخر بالحفظ في نفس اللحظة، ولم يتم الحفظ. يرجى المحاولة مرة أخرى.",
     "Another user saved at the same moment; nothing was saved. Please try again."},
    {"40P01", "قام مستخدم آخر بالحفظ في نفس اللحظة، ولم يتم الحفظ. يرجى المحاولة مرة أخرى.",
     "Another user saved at the same moment; nothing was saved. Please try again."},
    {"55P03", "قاعدة البيانات مشغولة حالياً. يرجى المحاولة مرة أخرى بعد ثوانٍ.",
     "The database is busy at the moment. Please try again in a few seconds."},
    {"57P03", "قاعدة البيانات غير متاحة حالياً، ولم يتم حفظ شيء. يرجى المحاولة مرة أخرى بعد ثوانٍ.",
     "The database cannot be reached at the moment; nothing was saved. Please try again in a few seconds."},
    {"08",
     "انقطع الاتصال بقاعدة البيانات أو تعذر الوصول إليها حالياً، ولم يتم حفظ شيء من هذه العملية. البيانات "
     "المدخلة باقية كما هي؛ يرجى المحاولة مرة أخرى بعد ثوانٍ.",
     "The connection to the database was lost or cannot be made at the moment; nothing of this action was saved. "
     "What you typed is kept: please try again in a few seconds."},
    {"53", "قاعدة البيانات مشغولة حالياً. يرجى المحاولة مرة أخرى بعد ثوانٍ.",
     "The database is busy at the moment. Please try again in a few seconds."},
    {"57", "قاعدة البيانات غير متاحة حالياً، ولم يتم حفظ شيء. يرجى المحاولة مرة أخرى بعد ثوانٍ.",
     "The database cannot be reached at the moment; nothing was saved. Please try again in a few seconds."},
    {"58", "أبلغ قرص الخادم عن خطأ، ولم يتم تنفيذ العملية. يرجى إبلاغ مدير النظام.",
     "The server's disk reported an error; the action was not carried out. Please tell the administrator."},
    {"42P04", "توجد قاعدة بيانات بهذا الاسم بالفعل.", "A database of this name exists already."},
    {"42501", "لا يملك هذا المستخدم صلاحية تنفيذ هذه العملية على خادم قاعدة البيانات.",
     "This login may not carry out this action on the database server."},
    {"23", "البيانات المدخلة تخالف قواعد قاعدة البيانات، ولم يتم حفظها.",
     "The data breaks a rule of the database and was not stored."},
    {"22", "قيمة غير صالحة لقاعدة البيانات.", "A value is not valid for the database."},
};

// Used for a DbError whose state is empty or matches no entry. Its own empty key is never
// compared, because it is outside the table.
const Message kOther = {"", "تعذر على قاعدة البيانات تنفيذ هذه العملية. التفاصيل في سجل الخادم.",
                        "The database could not carry out this action. The details are in the server's log."};

}  // namespace

// True only for a ValueRefused; every other DbError carries a log text that is not for users.
bool IsWrittenForUsers(const std::exception& e) { return dynamic_cast<const ValueRefused*>(&e) != nullptr; }

std::string UserMessage(const std::exception& e, bool rightToLeft) {
    auto* d = dynamic_cast<const DbError*>(&e);
    if (!d) return {};
    // Checked before the table because a ValueRefused is a DbError with an empty state, which
    // would otherwise get the general message instead of the text it carries.
    if (auto* refused = dynamic_cast<const ValueRefused*>(&e)) return refused->text(rightToLeft);
    const std::string& state = d->sqlState();
    const Message* found = &kOther;
    // The order of the table decides the result. For example, "53100" finds its own disk-full
    // entry before the "53" class, while "53200" falls through to the class's busy message.
    for (const Message& m : kMessages) {
        const std::string key = m.state;
        // An empty state skips every entry, so it ends at kOther.
        if (!state.empty() && (key == state || (key.size() == 2 && state.compare(0, 2, key) == 0))) {
            found = &m;
            break;
        }
    }
    // Every entry holds both languages, so the choice is just by writing direction.
    return rightToLeft ? found->arabic : found->english;
}

}  // namespace db
