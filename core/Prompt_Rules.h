#pragma once
// The checks of the value prompt's and the calendar's OK buttons, apart from their forms.
#include <string>
#include <string_view>

struct PromptCheck {
    int messageItem = 0;  // 0: accepted; else the item of the prompt's message table
    std::string text;     // the message, with the limits filled in for item 2
};

// The prompt's texts (items 1 and 2 of its message table) in the session's language.
std::string AskForMessage(int Item, bool Arabic);

// An empty answer is refused unless AllowEmpty; an amount must lie within Min..Max.
PromptCheck CheckPromptAnswer(std::string_view Text, bool AllowEmpty, bool IsCurrency, double Min, double Max,
                              bool Arabic);

// Reads the calendar's three edits; false (and Message set) when they do not form a real date
// of the calendar: an empty edit, 31 February, day 30 of a 29-day Hijri month.
bool ReadCalendarDate(std::string_view Day, std::string_view Month, std::string_view Year, bool Hijri, int& DateInt,
                      std::string& Message, bool Arabic);
