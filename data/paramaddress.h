#ifndef PARAMADDRESS_H
#define PARAMADDRESS_H

// The module parameter an editing control is bound to.
//
// part     part 0..2, drawbar 0..8 or GM channel 0..15; 0xFF for none
// command  module command carrying the change (0x21, 0x29, 0x2E); 0xFF for none
// com      parameter code, the first payload byte of the command; for a range
//          control the code of the lower end
// dato     index within the parameter (equaliser band, set-up byte, bit mask,
//          code of a range's upper end); 0xFF for none
// offset   added to the control value by the dial handlers
// sign     factor of the control value: +1, or -1 for the pan dials
//
// The default address (0xFF in the first five bytes, sign +1) marks controls
// that their handler recognises by identity instead.

#include <cstdint>

struct TParamAddress
{
    uint8_t part = 0xFF;
    uint8_t command = 0xFF;
    uint8_t com = 0xFF;
    uint8_t dato = 0xFF;
    uint8_t offset = 0xFF;
    int8_t sign = 1;

    bool operator==(const TParamAddress &other) const
    {
        return part == other.part && command == other.command && com == other.com
            && dato == other.dato && offset == other.offset && sign == other.sign;
    }
    bool operator!=(const TParamAddress &other) const { return !(*this == other); }
};

static_assert(sizeof(TParamAddress) == 6, "TParamAddress is six bytes");

#endif // PARAMADDRESS_H
