#pragma once
// How a long read or write tells its caller how far it has come, and learns
// that it is to stop. The picture code calls it between rows; what the caller
// does meanwhile (a progress bar, events) is its own business.
class TProgress {
public:
    virtual ~TProgress() = default;

    // Done of Total rows are finished (Done counts up to Total). False asks
    // the work to stop: it then ends as soon as it can, gives no result and
    // leaves everything as it was.
    virtual bool Advance(long long Done, long long Total) = 0;
};
