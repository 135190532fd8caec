#include "core/change_suggestion.h"

#include <algorithm>
#include <cmath>

namespace pos {

std::vector<double> changeSuggestion(double total) {
    std::vector<double> out{total};
    if (!(total > 0) || !std::isfinite(total)) return out;
    // Rounding the total itself up, not only its whole baht, keeps a suggestion for 390.50
    // from falling to 390, below what is due.
    for (double step : {5.0, 10.0, 20.0, 50.0, 100.0, 500.0, 1000.0}) {
        if (std::fmod(total, step) == 0) continue;
        const double candidate = std::ceil(total / step) * step;
        if (std::find(out.begin(), out.end(), candidate) == out.end()) out.push_back(candidate);
    }
    return out;
}

std::vector<int> toDigitList(std::int64_t n) {
    // Work on the negative side so the smallest integer has a magnitude too.
    std::int64_t rest = n > 0 ? -n : n;
    std::vector<int> digits;
    do {
        digits.push_back(int(-(rest % 10)));
        rest /= 10;
    } while (rest != 0);
    while (digits.size() < 4) digits.push_back(0);
    return digits;
}

}  // namespace pos
