#include "core/Prompt_Rules.h"

#include "complib/T11_Text.h"

namespace {
struct MessageItem {
    const char* arabic;
    const char* english;
};
constexpr MessageItem kAskForMessages[] = {
    {"من فضلك أدخل البيانات المطلوبة أو إضغط مفتاح [إهمال].", "Please enter specified data or press [Cancel] button."},
    {"القيمة المدخلة غير صحيحة. من فضلك أدخل رقم بين @1 و @2.", "Incorrect number. Please enter number between @1 and @2."},
};
}  // namespace

std::string AskForMessage(int Item, bool Arabic) {
    if (Item < 1 || Item > 2) return {};
    const MessageItem& m = kAskForMessages[Item - 1];
    return Arabic ? m.arabic : m.english;
}

PromptCheck CheckPromptAnswer(std::string_view Text, bool AllowEmpty, bool IsCurrency, double Min, double Max,
                              bool Arabic) {
    if (!AllowEmpty && IsBlank(Text)) return {1, AskForMessage(1, Arabic)};
    if (IsCurrency) {
        const double amount = StrToFloatZero(Text);
        if (amount < Min || amount > Max) {
            std::string text = AskForMessage(2, Arabic);
            text = StrReplace(text, "@1", FloatToText(Min), rfReplaceAll);
            text = StrReplace(text, "@2", FloatToText(Max), rfReplaceAll);
            return {2, text};
        }
    }
    return {};
}
