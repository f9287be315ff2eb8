#pragma once
// The third-tone change some voices were trained with: their training front
// end (pypinyin with its tone changes) wrote a third tone before another
// third tone as a second (你好 ni2 hao3; in a run, all but the last: 展览馆
// zhan2 lan2 guan3), so such a voice says the second tone only when it is
// given one. 一 and 不 are changed by the reading front end already, for every
// voice.

#include <string>
#include <vector>

namespace engine::neural {

// Changes the third tones of `syllables` ("ni3", "hao3", …), the syllables of
// one word, in place. Third tones that meet across words are left: the
// training front end changed them word by word.
void ApplyThirdToneSandhi(std::vector<std::string>& syllables);

}  // namespace engine::neural
