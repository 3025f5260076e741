#pragma once
// The command-line fuzz targets' reading of their input: arguments separated by zero bytes,
// at most 64 of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> ArgumentsOf(const uint8_t* data, std::size_t size) {
    constexpr std::size_t MaxArguments = 64;
    std::vector<std::string> args;
    std::string current;
    for (std::size_t i = 0; i < size && args.size() < MaxArguments; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty() && args.size() < MaxArguments) args.push_back(current);
    return args;
}
