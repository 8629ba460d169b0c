// Small helpers on text, for names and keywords.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace compattatore {

// Whether capital and small ASCII letters count as the same letter.
enum class Maiuscole { distinte, uguali };

// Whether `testo` ends with `fine`. With Maiuscole::uguali a capital ASCII letter in `testo`
// matches its small letter, and `fine` is written in small letters.
inline bool finisce_con(std::string_view testo, std::string_view fine,
                        Maiuscole maiuscole = Maiuscole::distinte) {
    if (testo.size() < fine.size()) return false;
    const std::string_view coda = testo.substr(testo.size() - fine.size());
    if (maiuscole == Maiuscole::distinte) return coda == fine;
    for (size_t i = 0; i < fine.size(); ++i) {
        char c = coda[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != fine[i]) return false;
    }
    return true;
}

// Edits from one word to the other: a letter inserted, deleted, replaced, or two neighbours
// swapped.
inline size_t distanza(std::string_view a, std::string_view b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t diversa = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + diversa});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace compattatore
