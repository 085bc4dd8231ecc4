/*
 * Answers permission checks from four flags that default to granted, and shows a refusal in the
 * language RightToLeft selects. It also keeps a list of pointer slots that the destructor clears.
 */
#include "complib/T60_Security.h"

#include <algorithm>

#include "complib/T60_Msg.h"

Tx60Security::~Tx60Security() {
    // Only slots still pointing to this component are set to null; a slot reassigned elsewhere is
    // left alone.
    for (auto** h : holders_)
        if (*h == this) *h = nullptr;
}

void Tx60Security::Watch(Tx60Security** holder) {
    // A slot already watched isn't added twice, so one Unwatch removes it.
    if (std::find(holders_.begin(), holders_.end(), holder) == holders_.end()) holders_.push_back(holder);
}

void Tx60Security::Unwatch(Tx60Security** holder) { std::erase(holders_, holder); }

bool Tx60Security::Answer(bool right, const char* arabic, const char* english) const {
    if (!right && ShowError) ShowBiError(arabic, english, RightToLeft);
    return right;
}

bool Tx60Security::CanOpen() const {
    return Answer(FCanOpen, "عفواً ليس لديك صلاحية تشغيل هذه الوظيفة.", "Sorry, you don't have permissions.");
}
bool Tx60Security::CanAdd() const {
    return Answer(FCanAdd, "عفواً ليس لديك صلاحية الإضافة.", "Sorry, you don't have Add permission.");
}
bool Tx60Security::CanEdit() const {
    return Answer(FCanEdit, "عفواً ليس لديك صلاحية التعديل.", "Sorry, you don't have Edit permission.");
}
bool Tx60Security::CanDel() const {
    return Answer(FCanDel, "عفواً ليس لديك صلاحية الإلغاء.", "Sorry, you don't have Delete permission.");
}
