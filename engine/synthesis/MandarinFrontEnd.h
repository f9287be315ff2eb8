#pragma once
// Which voices read through the reading front end, and with what: the
// Mandarin voices hand eSpeak NG the pinyin the front end decides and speak
// Latin words with the English voice of the same variant. Every other voice
// reads the text itself.

#include "reading/Reader.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// eSpeak NG's Mandarin voice, whose front end the natural voices read through too.
inline constexpr const char* kMandarinVoice = "cmn-latn-pinyin";

// Whether a voice (a name espeak_SetVoiceByName takes) reads through the
// front end: the Mandarin voices do, when the reading dictionary loads.
bool UsesReadingFrontEnd(const std::string& engineVoice);

// The front end for a voice (a name espeak_SetVoiceByName takes: its
// language or its file, with a variant), or null: for
// voices other than Mandarin, and when the reading dictionary cannot be
// loaded, in which case Mandarin falls back to the voice's own reading.
std::shared_ptr<const reading::Reader> ReaderForVoice(const std::string& engineVoice);

// What the voice says for `piece`, read as it is within a longer text:
// `before` and `after` are the characters around it there, so that a word
// across the piece's ends, and the tone of 一 or 不 before its end, read as
// in the whole. Only Chinese characters on both sides of an end count; when
// the reading with them cannot be told apart from theirs, the piece is read
// alone.
std::vector<reading::SpokenPart> SpeakInContext(const reading::Reader& reader, std::u16string_view piece,
                                                std::u16string_view before, std::u16string_view after,
                                                const reading::UserDictionary* words);

// The voice that reads the English words within a Mandarin voice's text:
// "en" with the Mandarin voice's variant ("cmn-latn-pinyin+f2" → "en+f2").
std::string EnglishVoiceFor(const std::string& engineVoice);

}  // namespace engine
