#pragma once

#include <QString>

namespace dorvik::text {

// What a conversion made of its input, or why it made nothing, in words the user reads
// (a payment code, a picture, a barcode's bars).
template <typename T>
struct Outcome {
    T value{};
    QString problem; // empty when the value stands
    bool ok() const { return problem.isEmpty(); }
};

} // namespace dorvik::text
