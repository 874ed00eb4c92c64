#pragma once
// A progress receiver for the tests of opening and saving with progress.
#include "TProgress.h"

#include <utility>
#include <vector>

// Records every report; answers false from call StopAt on (never when 0).
class RecordingProgress : public TProgress {
public:
    explicit RecordingProgress(int stopAt = 0) : m_stopAt(stopAt) { }
    bool Advance(long long done, long long total) override
    {
        Calls.push_back({done, total});
        return m_stopAt == 0 || int(Calls.size()) < m_stopAt;
    }
    std::vector<std::pair<long long, long long>> Calls;

private:
    int m_stopAt;
};
