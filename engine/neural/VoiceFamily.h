#pragma once
// The families of natural voices the pinned runtime reads, each told by the
// files of its folder (VoiceFolders.h) and each with its own way of writing
// a syllable in tokens (SyllableTokens.h).

namespace engine::neural {

enum class VoiceFamily { Vits, Matcha, Kokoro };

}  // namespace engine::neural
