#pragma once
// A save's report as a test records it: the log as the save dialog would
// show it, the progress, the hand-overs, and a stop asked for after the first
// file.

#include "convert/job/SaveReport.h"

#include <string>
#include <utility>
#include <vector>

class RecordedReport final : public SaveReport {
public:
    std::u16string log;
    std::vector<std::pair<int, int>> progress;
    int handOvers = 0;
    bool stopAfterFirstFile = false;

    void StartLog(const CString& text) override { log = text.Str(); }
    void AppendLog(const CString& text) override { log += text.Str(); }
    void ScrollLog(int) override {}
    void Progress(int done, int total) override { progress.emplace_back(done, total); }
    void BeginHandOver() override { ++handOvers; }
    void EndHandOver() override {}
    bool StopRequested() const override { return stopAfterFirstFile && !progress.empty(); }
};
