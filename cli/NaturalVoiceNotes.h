#pragma once
// The natural voices as the command line finds them (checked as long as it
// takes, the checks kept in the cache), and what it says of those it does
// not offer, in English.

#include <string>
#include <vector>

namespace cli {

// Has engine::NaturalVoices() check the folders the cache has no check of,
// each as long as it takes, keep the checks, and stop at Ctrl-C. Called
// before anything lists the voices.
void FindNaturalVoicesAsTheCommandLineDoes();

// A line for each folder of natural voices that is not offered, saying why,
// and one when none can be: for `voices` to tell on standard error.
std::vector<std::string> UnofferedNaturalVoices();

// Why the natural voice `id` ("neural:NAME" or "neural:NAME:SPEAKER") is not
// offered; empty when no folder of that name is known.
std::string WhyNaturalVoiceIsNotOffered(const std::string& id);

}  // namespace cli
