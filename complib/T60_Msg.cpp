/*
 * Builds the error and Yes/No boxes of this family and hands them to NotifyBox or AskBox. Caption,
 * direction, flags and language are chosen by whether the text itself holds an Arabic letter, so
 * one call serves both languages. ShowErrorBoxAndAbort and ShowBiErrorAndAbort end the current
 * action by throwing os::EAbort after the box.
 */
#include "complib/T60_Msg.h"

#include "complib/T11_Globals.h"
#include "complib/T11_Msg.h"
#include "platform/os/Abort.h"
#include "platform/os/LogFile.h"
#include "platform/os/Utf16.h"

bool ContainsArabic(const std::string& text) {
    // Decodes the UTF-8 text to code points and stops at the first match.
    for (char32_t c : os::Utf8ToCodePoints(text))
        if ((c >= 0x0621 && c <= 0x063A) || (c >= 0x0640 && c <= 0x064A) || c == 0x00D7) return true;
    return false;
}

namespace {

os::BoxRequest QuestionBox(const std::string& text, const char* arabicQuestion, const char* englishQuestion,
                           bool defaultYes) {
    const bool arabic = ContainsArabic(text);
    os::BoxRequest box;
    box.caption = arabic ? " تنبيه " : " Alert ";
    // A null Arabic question appends nothing, as ConfirmBox passes. Otherwise the appended
    // question is in the language found in the text, not the session's.
    box.text = arabicQuestion ? text + "\r\n" + (arabic ? arabicQuestion : englishQuestion) : text;
    box.icon = os::BoxIcon::Question;
    box.buttons = os::BoxButtons::YesNo;
    // Button 2 is No, so defaultYes false makes No the default, in the flag value as well.
    box.defaultButton = defaultYes ? 1 : 2;
    box.rightToLeft = arabic;
    box.flags = (defaultYes ? kBoxYesNoDefaultYes : kBoxYesNoDefaultNo) | (arabic ? kBoxRightToLeft : 0);
    box.language = arabic ? kLangArabic : kLangEnglish;
    box.beep = kBeepQuestion;
    return box;
}

}  // namespace

void ShowErrorBox(const std::string& text) {
    const bool arabic = ContainsArabic(text);
    os::BoxRequest box;
    box.caption = arabic ? " خطأ " : " Error ";
    box.text = text;
    box.icon = os::BoxIcon::Error;
    box.buttons = os::BoxButtons::Ok;
    box.rightToLeft = arabic;
    box.flags = arabic ? kBoxErrorArabic : kBoxErrorEnglish;
    box.language = arabic ? kLangArabic : kLangEnglish;
    box.beep = kBeepError;
    NotifyBox(box);
}

void ShowErrorBoxAndAbort(const std::string& text) {
    ShowErrorBox(text);
    throw os::EAbort();
}

bool SureBox(const std::string& text, bool defaultYes) {
    // Any answer other than kAnswerYes gives false.
    return AskBox(QuestionBox(text, "هل أنت متأكد ؟", "Are you sure ?", defaultYes)) == os::kAnswerYes;
}

bool ConfirmBox(const std::string& text, bool defaultYes) {
    return AskBox(QuestionBox(text, nullptr, nullptr, defaultYes)) == os::kAnswerYes;
}

void ShowBiError(const std::string& arabicText, const std::string& englishText, bool rightToLeft) {
    // rightToLeft only picks which text is shown; the caption and direction then follow the
    // letters of the chosen text.
    ShowErrorBox(rightToLeft ? arabicText : englishText);
}

void ShowBiErrorAndAbort(const std::string& arabicText, const std::string& englishText, bool rightToLeft) {
    ShowBiError(arabicText, englishText, rightToLeft);
    throw os::EAbort();
}

void AppendLogLine(const std::string& text) { os::AppendLogLine(AppLogFile60, text); }

void EnableTextToSpeech() {}

void SpeakText(const std::string&) {}
