#pragma once
// The library's second family of message boxes: the classic system message box with its
// flag values and language identifiers, chosen by whether the text holds Arabic letters,
// and the second trace log. Shown through the prompt host like the first family.
// Speech output is not available on the server: it stays off and speaks nothing.
#include <string>

// Flag values and identifiers of the boxes.
constexpr unsigned kBoxErrorEnglish = 0x12010;
constexpr unsigned kBoxErrorArabic = 0x192010;
constexpr unsigned kBoxYesNoDefaultYes = 0x12024;
constexpr unsigned kBoxYesNoDefaultNo = 0x12124;
constexpr unsigned kBoxRightToLeft = 0x180000;
constexpr int kLangArabic = 1;
constexpr int kLangEnglish = 9;
constexpr int kBeepError = 16;
constexpr int kBeepQuestion = 32;

// True when the text holds an Arabic letter of the Windows-1256 letter block (hamza to
// yeh, tatweel) or the multiplication sign that block also holds.
bool ContainsArabic(const std::string& text);

void ShowErrorBox(const std::string& text);
[[noreturn]] void ShowErrorBoxAndAbort(const std::string& text);
// Yes/No box with "Are you sure ?" added on a new line; true for Yes.
bool SureBox(const std::string& text, bool defaultYes);
// The same without the added question.
bool ConfirmBox(const std::string& text, bool defaultYes);
void ShowBiError(const std::string& arabicText, const std::string& englishText, bool rightToLeft);
[[noreturn]] void ShowBiErrorAndAbort(const std::string& arabicText, const std::string& englishText, bool rightToLeft);

// Appends one line to AppLogFile60, creating it when missing; I/O errors reach the caller.
void AppendLogLine(const std::string& text);

void EnableTextToSpeech();
void SpeakText(const std::string& text);
