#pragma once

// Raises the calling thread to the top of the ordinary (not real-time) range,
// for a thread whose timing the synth hears. Linux: the lowest nice value the
// system lets this user take (RLIMIT_NICE, which the audio group often sets
// to -19), unchanged where none is lower. Windows: time-critical, which in a
// process of the normal or high class is the top of the range below the
// multimedia scheduler's audio threads, where hosts run their audio; in a
// process already in the real-time class, where time-critical would match
// the host's own audio threads, the highest below it. False where the thread
// could not be raised at all.
bool raiseCallingThreadToTopOrdinaryPriority() noexcept;
