/*
 * Turns each run of text the reading front end made into one synthesis part, in the same order.
 * Each part starts from the speaker's settings in QuietPart, then the language and the sort of
 * voice decide its kind, voice and word starts.
 */
#include "engine/voice/FrontEndParts.h"

namespace engine {

SynthesisPart QuietPart(const PartSpeaker& speaker)
{
    SynthesisPart part;
    part.voice = speaker.natural ? speaker.natural->folder : speaker.engineVoice;
    part.wordsPerMinute = speaker.wordsPerMinute;
    part.quietEdges = true;
    if (speaker.natural) {
        part.kind = PartKind::NaturalMandarin;
        part.speaker = speaker.natural->speaker;
        part.threads = speaker.threads;
    }
    return part;
}

std::vector<SynthesisPart> PartsFor(std::vector<reading::SpokenPart> spoken, const PartSpeaker& speaker)
{
    std::vector<SynthesisPart> parts;
    for (reading::SpokenPart& said : spoken) {
        const bool english = said.language == reading::SpokenPart::Language::English;
        SynthesisPart part = QuietPart(speaker);
        part.text = std::move(said.text);
        // A natural voice keeps its folder as the voice for Latin words too, and changes only the
        // kind. For eSpeak NG, English changes the voice and leaves the kind as QuietPart left it.
        if (speaker.natural && english)
            part.kind = PartKind::NaturalLatin;
        else if (speaker.natural)
            part.wordStarts = std::move(said.wordStarts);
        else if (english)
            part.voice = speaker.englishVoice;
        else
            part.kind = PartKind::EspeakPinyin;
        parts.push_back(std::move(part));
    }
    return parts;
}

SynthesisPart SilencePart(const PartSpeaker& speaker, std::uint32_t samples)
{
    SynthesisPart part = QuietPart(speaker);
    part.silenceAfter = samples;
    return part;
}

}  // namespace engine
