#pragma once
// The front end's pinyin as eSpeak NG's Mandarin voice is handed it. The
// voice reads toned pinyin itself, but reads a written erhua syllable ("nar4",
// "dianr3", "shir4") as two, the r as a syllable of its own; those are handed
// over as the voice's own phonemes, in [[ ]], as one r-coloured syllable
// (n'A51r): the syllable's final as erhua changes it (dian+r says dia+r,
// shi+r says sher) with the voice's rhotic coda after it, and the tone the
// voice would give the syllable there.

#include <string>
#include <string_view>

namespace engine {

// `pinyin` (the text of a reading::SpokenPart in Mandarin: syllables with
// their marks, separated by spaces) with each erhua syllable as phonemes.
// The text is for espeak_Synth with espeakPHONEMES.
std::string EspeakPinyin(std::string_view pinyin);

// eSpeak NG's phonemes for one erhua syllable ("nar4"), with `tone` as the
// voice's tone number ("51"); empty when it is no erhua syllable.
std::string ErhuaPhonemes(std::string_view syllable, std::string_view tone);

}  // namespace engine
