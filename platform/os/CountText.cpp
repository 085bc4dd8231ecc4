/*
 * Picks the noun form from the count's magnitude, in Arabic by its last two digits: 113 takes
 * arMany, 1002 takes arOther, and one or two return their whole phrase.
 */
#include "platform/os/CountText.h"

namespace os {

std::string CountText(long long count, const CountNouns& nouns, bool arabic) {
    const std::string number = std::to_string(count);
    const unsigned long long n = count < 0 ? 0ULL - static_cast<unsigned long long>(count) : count;
    if (!arabic) return number + " " + (n == 1 ? nouns.one : nouns.many);
    if (n == 1) return nouns.arOne;
    if (n == 2) return nouns.arTwo;
    const unsigned long long lastTwo = n % 100;
    if (lastTwo >= 3 && lastTwo <= 10) return number + " " + nouns.arFew;
    if (lastTwo >= 11) return number + " " + nouns.arMany;
    return number + " " + nouns.arOther;
}

}  // namespace os
