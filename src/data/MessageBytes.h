#pragma once

// Internal to the data layer: values read from and written into the byte buffers of Firebird
// messages, which keep no alignment promise.

#include <cstdint>
#include <cstring>

namespace vorlu::data {

template <typename T>
T readAt(const std::uint8_t* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename T>
void writeAt(std::uint8_t* data, T value)
{
    std::memcpy(data, &value, sizeof value);
}

} // namespace vorlu::data
