#ifndef PARAMADDRESS_H
#define PARAMADDRESS_H

#include <cstdint>

// The address of one editing control: which part, which module command and
// which parameter a change of the control writes and sends. A plain six-byte
// value, copied by value.
//
// The default value (0xFF in the first five bytes, sign +1) marks a control
// that its handler recognises by identity rather than by address.
struct TParamAddress
{
    uint8_t part = 0xFF;     // part 0..2, drawbar 0..8, GM channel 0..15; 0xFF for none
    uint8_t command = 0xFF;  // 0x21 voice/effect/set-up, 0x29 organ/rotary, 0x2E GM channel; 0xFF none
    uint8_t com = 0xFF;      // parameter code (lower end for a range control)
    uint8_t dato = 0xFF;     // band, set-up byte, bit mask, or the upper end's code; 0xFF none
    uint8_t offset = 0xFF;   // added to a dial's value
    int8_t sign = 1;         // factor of a dial's value: +1, or -1 for the pan dials

    constexpr TParamAddress() = default;
    constexpr TParamAddress(uint8_t part, uint8_t command, uint8_t com, uint8_t dato, uint8_t offset = 0,
                            int8_t sign = 1)
        : part(part), command(command), com(com), dato(dato), offset(offset), sign(sign)
    {
    }

    friend constexpr bool operator==(const TParamAddress &a, const TParamAddress &b)
    {
        return a.part == b.part && a.command == b.command && a.com == b.com && a.dato == b.dato
            && a.offset == b.offset && a.sign == b.sign;
    }
    friend constexpr bool operator!=(const TParamAddress &a, const TParamAddress &b) { return !(a == b); }
};

static_assert(sizeof(TParamAddress) == 6, "TParamAddress is six bytes");

#endif // PARAMADDRESS_H
