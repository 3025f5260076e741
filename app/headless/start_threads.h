#pragma once
// Threads for a batch's runs. Under a tight memory or process limit not every thread can be
// made: the runs go on the ones that could (results never depend on their number).
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Up to count threads running work; *why says why the first one that could not be made
// failed (empty when all were made). The caller refuses the batch when none was.
template <typename Work>
std::vector<std::thread> StartThreads(unsigned count, const Work& work, std::string* why) {
    std::vector<std::thread> threads;
    threads.reserve(count);
    why->clear();
    for (unsigned j = 0; j < count; ++j) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error& e) {
            *why = e.code().message();
            break;
        }
    }
    return threads;
}
