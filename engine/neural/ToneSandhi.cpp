/*
 * Goes left to right, comparing each syllable with a next one not yet changed, so 3-3-3 becomes
 * 2-2-3.
 */
#include "engine/neural/ToneSandhi.h"

namespace engine::neural {

void ApplyThirdToneSandhi(std::vector<std::string>& syllables)
{
    auto third = [](const std::string& s) { return !s.empty() && s.back() == '3'; };
    for (std::size_t k = 0; k + 1 < syllables.size(); ++k)
        if (third(syllables[k]) && third(syllables[k + 1]))
            syllables[k].back() = '2';
}

}  // namespace engine::neural
