#include "act/act_image.h"

std::uint32_t NetWeight(std::uint32_t gross, std::uint32_t tare, std::uint32_t contamination) {
    const std::uint32_t d = gross - tare;
    const std::uint32_t deduction = (d * contamination + 50u) / 100u;
    return d - deduction;
}
