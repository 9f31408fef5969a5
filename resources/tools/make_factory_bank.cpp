// Writes the factory program bank: 128 programs built from the program
// defaults, each with its own name, colour, voice and effect settings, the
// factory set-up, and a finalised header with its checksum.
//
//   zor_make_factory_bank <output.pre>
//
// The output depends on nothing but this file, the data model and the
// built-in voice descriptor (whose voices the programs play): the user's
// stored default program is kept out by pointing the settings at an empty
// private directory.

#include "programs.h"
#include "wavetable.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// Insert effects of a program; a program takes at most one of each slot
// (compressor or distorsor; modulation, wah or tremolo) and any of the rest.
enum Fx : unsigned {
    // Each flag is a separate bit, so a table row can combine effects with |: FxWah | FxCompressor
    // is 128 + 1 = 129. Combining two enumerators yields a plain unsigned, which is why
    // SinglePatch::fx and applyInsert() take unsigned and not Fx.
    FxNone = 0,
    FxCompressor = 1u << 0,
    FxOverdrive = 1u << 1,
    FxDistortion = 1u << 2,
    FxChorus = 1u << 3,
    FxPhaser = 1u << 4,
    FxFlanger = 1u << 5,
    FxRotary = 1u << 6,
    FxWah = 1u << 7,
    FxTremolo = 1u << 8,
    FxDelay = 1u << 9,
    FxHqDistortion = 1u << 10,
};

// Families of the voice catalogue.
enum Family : uint8_t {
    // The values double as indices into catalogue.families in setVoice() and are stored in the
    // program as the voice's family number, so they must follow the order of the voice descriptor
    // and not just be distinct.
    Piano = 0, Chrom = 1, Organ = 2, Accordion = 3, Guitar = 4, StringChoir = 5,
    Brass = 6, SaxFlute = 7, Pad = 8, Synth = 9, Ethnic = 10, BassFx = 11, Drumset = 12,
};

// A voice of the built-in catalogue: the family it is listed in and its name
// there, as the editor shows it (names longer than 14 bytes are cut).
struct Voice
{
    uint8_t family;
    // Compared with the catalogue over at most GM_VOICE_NAME_SIZE bytes and case-sensitively, so
    // the spelling must be the catalogue's own. A name that is not found makes the whole run fail.
    const char *name;
};

// A program with one sounding part; buildSingle() copies the fields to index 0 of the per-part
// arrays. The tables initialise by position, so the field order is the column order: the row of
// "Acid Bass" reads attack 64, decay 50, release 60, cutoff 80, resonance 90, reverb send 5,
// chorus send 0. Most columns are plain numbers, so swapping or inserting a field here can shift
// values without a compile error.
struct SinglePatch
{
    const char *name;
    // Independent of the program's own name: "Poly Brass" plays the catalogue voice "Analog
    // Brass".
    Voice voice;
    uint8_t attack, decay, release;
    uint8_t cutoff, resonance;
    uint8_t reverbSend, chorusSend;
    int reverbPreset;   // -1 keeps the default reverb
    int chorusPreset;   // -1 keeps the default chorus
    // Fx flags joined with |. applyInsert() turns them into settings, and check() later rejects a
    // pair that competes for the same slot, such as compressor with overdrive.
    unsigned fx;
};

// A program played by the drawbar section alone. buildOrgan() fills the organ block from it and
// leaves the reverb and chorus blocks at the program defaults, so there are no preset columns
// here.
struct OrganPatch
{
    const char *name;
    const char *registration;   // nine drawbar positions 0..8
    // Leave bit 1 clear in the table: buildOrgan() sets it when a vibrato/chorus type is given.
    // 0x0D is bits 0, 2 and 3, thus on, third and fast; 0x15 is bits 0, 2 and 4, thus on, third
    // and normal.
    uint8_t percussion;         // bit 0 on, 2 third, 3 fast, 4 normal
    int vibratoChorusType;      // -1: vibrato/chorus off
    uint8_t rotarySpeed;        // 0 slow, 127 fast
    bool drive;
    uint8_t keyClick;
    uint8_t reverbSend;
};

// How the two parts of a DoublePatch share the playing: both at once, divided by key, divided by
// velocity, or blended by a controller. Each value has its own case in buildDouble(), which has no
// default branch, so a new value needs a case there.
enum class Combine { Layer, KeySplit, VelocitySplit, Morph };

// A program of two parts: `first` goes to part 0 and `second` to part 1. Only the second part's
// volume is given; the first keeps the volume of the program defaults.
struct DoublePatch
{
    const char *name;
    Combine combine;
    Voice first;
    Voice second;
    uint8_t secondVolume;
    // Read for the two split modes only; layers and morphs carry 0. A split needs at least 1,
    // because the first part ends at splitPoint - 1 and 0 would wrap to 255 in the byte.
    uint8_t splitPoint;     // first key (or velocity) of the second part
    uint8_t reverbSend;
    int reverbPreset;
};

// Program colours, as keys of the colour-name map.
enum Colour : uint8_t {
    // The numbers are stored in the program as they are, and check() refuses a colour that is not
    // a key of gColorNames, so they have to agree with that map. The value 16 is left out between
    // DarkBlue and DarkMagenta.
    Black = 2, White = 3, DarkGray = 4, Gray = 5, LightGray = 6, Red = 7, Green = 8,
    Blue = 9, Cyan = 10, Magenta = 11, Yellow = 12, DarkRed = 13, DarkGreen = 14,
    DarkBlue = 15, DarkMagenta = 17, DarkYellow = 18,
};

// Reverb preset rows.
enum { Room1 = 0, Room2, Theatre, Plate, Hall1, Hall2, Arena, Cathedral };

// Eight consecutive programs sharing a colour. Patch i becomes program firstProgram + i, so the
// group starting at 24 fills 24 to 31.
struct SingleGroup
{
    int firstProgram;
    Colour colour;
    // All eight rows must be written out. A short list still compiles, but the remaining patches
    // would have a null name, which setName() passes to strlen.
    SinglePatch patches[8];
};

// The groups cover 0 to 127 except 16 to 23, filled from organPatches, and 112 to 119, filled from
// doublePatches: 14 groups of eight make 112 programs, and the two other tables add 16 to reach
// 128. When a group is moved, the ranges must stay disjoint, since a later builder writes over the
// program of an earlier one.
const SingleGroup singleGroups[] = {
    {0, Blue, {
        {"Grand Piano",    {Piano, "Grand Piano"}, 64, 64, 64, 127, 0, 30, 0, Room2, -1, FxNone},
        {"Bright Piano",   {Piano, "Bright Piano"}, 64, 64, 64, 127, 0, 25, 0, Room1, -1, FxNone},
        {"Stage Grand",    {Piano, "Stage Piano"}, 64, 64, 64, 120, 0, 35, 10, Hall1, 0, FxNone},
        {"Honky Tonk",     {Piano, "Honky-Tonk"}, 64, 64, 64, 127, 0, 25, 20, Room1, 1, FxNone},
        {"Suitcase EP",    {Piano, "Electric Piano"}, 64, 64, 70, 110, 0, 30, 0, Room2, -1, FxTremolo},
        {"FM Piano",       {Piano, "FM Piano"}, 64, 64, 64, 127, 0, 30, 40, Plate, 0, FxNone},
        {"Harpsichord",    {Piano, "Harpsichord"}, 64, 64, 60, 127, 0, 40, 0, Theatre, -1, FxNone},
        {"Funky Clav",     {Piano, "Clavi"}, 64, 64, 56, 127, 0, 15, 0, Room1, -1, FxWah | FxCompressor},
    }},
    {8, Cyan, {
        {"Celesta",        {Chrom, "Celesta"}, 64, 64, 72, 127, 0, 45, 0, Hall1, -1, FxNone},
        {"Glockenspiel",   {Chrom, "Glockenspiel"}, 64, 64, 70, 127, 0, 40, 0, Hall1, -1, FxNone},
        {"Music Box",      {Chrom, "Music Box"}, 64, 64, 80, 120, 0, 50, 20, Cathedral, 0, FxNone},
        {"Vibraphone",     {Chrom, "Vibraphone"}, 64, 64, 72, 127, 0, 35, 0, Plate, -1, FxTremolo},
        {"Marimba",        {Chrom, "Marimba"}, 64, 60, 64, 127, 0, 30, 0, Room2, -1, FxNone},
        {"Xylophone",      {Chrom, "Xylophone"}, 64, 60, 60, 127, 0, 30, 0, Room2, -1, FxNone},
        {"Tubular Bells",  {Chrom, "Tubular Bells"}, 64, 64, 80, 127, 0, 55, 0, Cathedral, -1, FxNone},
        {"Dulcimer",       {Chrom, "Dulcimer"}, 64, 64, 64, 127, 0, 35, 15, Theatre, 1, FxNone},
    }},
    {24, DarkRed, {
        {"Church Organ",   {Organ, "Church Organ"}, 64, 64, 80, 127, 0, 70, 0, Cathedral, -1, FxNone},
        {"Chapel Organ",   {Organ, "Chapel Organ"}, 64, 64, 72, 110, 0, 50, 0, Theatre, -1, FxNone},
        {"Reed Organ",     {Organ, "Reed Organ"}, 64, 64, 64, 120, 0, 35, 0, Room2, -1, FxNone},
        {"Percussive Org", {Organ, "Percussive Org"}, 64, 64, 64, 127, 0, 30, 30, Room2, 2, FxRotary},
        {"Accordion",      {Accordion, "Accordion"}, 64, 64, 64, 127, 0, 30, 0, Room2, -1, FxNone},
        {"Musette",        {Accordion, "Musette"}, 64, 64, 64, 127, 0, 30, 50, Room2, 2, FxNone},
        {"Blues Harp",     {Accordion, "Blues Harp"}, 64, 64, 64, 120, 0, 25, 0, Room1, -1, FxOverdrive},
        {"Bandoneon",      {Accordion, "Bandoneon"}, 64, 64, 64, 120, 0, 35, 0, Theatre, -1, FxNone},
    }},
    {32, DarkYellow, {
        {"Nylon Guitar",   {Guitar, "Nylon Guitar"}, 64, 64, 64, 127, 0, 30, 0, Room2, -1, FxNone},
        {"Steel Guitar",   {Guitar, "Steel Guitar"}, 64, 64, 64, 127, 0, 30, 20, Room2, 0, FxNone},
        {"Jazz Guitar",    {Guitar, "Jazz Guitar"}, 64, 64, 64, 105, 0, 25, 0, Room1, -1, FxCompressor},
        {"Clean Guitar",   {Guitar, "Clean Guitar"}, 64, 64, 64, 127, 0, 30, 0, Room2, -1, FxChorus},
        {"Muted Guitar",   {Guitar, "Muted Guitar"}, 64, 56, 56, 120, 0, 20, 0, Room1, -1, FxCompressor},
        {"Overdrive Gtr",  {Guitar, "Overdrive Gtr"}, 64, 64, 64, 127, 0, 25, 0, Theatre, -1, FxOverdrive | FxDelay},
        {"Distortion Gtr", {Guitar, "Distortion Gtr"}, 64, 64, 64, 127, 0, 25, 0, Theatre, -1, FxDistortion | FxDelay},
        {"Harmonics",      {Guitar, "Gtr Harmonics"}, 64, 64, 80, 127, 0, 45, 0, Hall1, -1, FxDelay},
    }},
    {40, DarkBlue, {
        {"Acoustic Bass",  {BassFx, "Acoustic Bass"}, 64, 64, 64, 110, 0, 10, 0, Room1, -1, FxNone},
        {"Finger Bass",    {BassFx, "Finger Bass"}, 64, 64, 64, 115, 0, 10, 0, Room1, -1, FxCompressor},
        {"Pick Bass",      {BassFx, "Pick Bass"}, 64, 64, 64, 127, 0, 10, 0, Room1, -1, FxCompressor},
        {"Fretless Bass",  {BassFx, "Fretless Bass"}, 64, 64, 64, 110, 0, 15, 20, Room1, 1, FxChorus},
        {"Slap Bass",      {BassFx, "Slap Bass"}, 64, 64, 64, 127, 0, 10, 0, Room1, -1, FxCompressor},
        {"Slap Bass 2",    {BassFx, "Slap Bass 2"}, 64, 64, 64, 127, 0, 10, 0, Room1, -1, FxNone},
        {"Synth Bass",     {BassFx, "Synth Bass"}, 64, 64, 60, 100, 40, 5, 0, Room1, -1, FxNone},
        {"Acid Bass",      {BassFx, "Acid Bass"}, 64, 50, 60, 80, 90, 5, 0, Room1, -1, FxHqDistortion},
    }},
    {48, DarkGreen, {
        {"Violin",         {StringChoir, "Violin"}, 70, 64, 70, 127, 0, 40, 0, Hall1, -1, FxNone},
        {"Viola",          {StringChoir, "Viola"}, 70, 64, 70, 120, 0, 40, 0, Hall1, -1, FxNone},
        {"Cello",          {StringChoir, "Cello"}, 70, 64, 70, 115, 0, 40, 0, Hall1, -1, FxNone},
        {"Contrabass",     {StringChoir, "Contrabass"}, 68, 64, 66, 105, 0, 35, 0, Hall1, -1, FxNone},
        {"Tremolo Strings", {StringChoir, "Tremolo Str"}, 72, 64, 74, 120, 0, 50, 0, Hall2, -1, FxNone},
        {"Pizzicato",      {StringChoir, "Pizzicato"}, 64, 60, 60, 127, 0, 40, 0, Theatre, -1, FxNone},
        {"Concert Harp",   {StringChoir, "Harp"}, 64, 64, 80, 127, 0, 50, 0, Hall1, -1, FxNone},
        {"Timpani",        {StringChoir, "Timpani"}, 64, 64, 72, 110, 0, 45, 0, Arena, -1, FxNone},
    }},
    {56, Green, {
        {"String Section", {StringChoir, "Strings"}, 72, 64, 76, 127, 0, 50, 0, Hall1, -1, FxNone},
        {"Slow Strings",   {StringChoir, "Slow Strings"}, 96, 64, 90, 120, 0, 60, 0, Hall2, -1, FxNone},
        {"Synth Strings",  {StringChoir, "Synth Strings"}, 84, 64, 84, 110, 20, 45, 40, Plate, 0, FxNone},
        {"Analog Strings", {StringChoir, "Analog Str"}, 90, 64, 88, 100, 30, 45, 50, Plate, 4, FxNone},
        {"Choir Aahs",     {StringChoir, "Choir Aahs"}, 88, 64, 88, 120, 0, 60, 0, Cathedral, -1, FxNone},
        {"Voice Oohs",     {StringChoir, "Voice Oohs"}, 84, 64, 84, 115, 0, 55, 0, Hall2, -1, FxNone},
        {"Synth Voice",    {StringChoir, "Synth Voice"}, 90, 64, 90, 110, 10, 50, 30, Plate, 1, FxNone},
        {"Orchestra Hit",  {StringChoir, "Orchestra Hit"}, 64, 64, 64, 127, 0, 45, 0, Arena, -1, FxNone},
    }},
    {64, Yellow, {
        {"Trumpet",        {Brass, "Trumpet"}, 64, 64, 64, 127, 0, 30, 0, Theatre, -1, FxNone},
        {"Trombone",       {Brass, "Trombone"}, 64, 64, 64, 120, 0, 30, 0, Theatre, -1, FxNone},
        {"Tuba",           {Brass, "Tuba"}, 64, 64, 64, 105, 0, 25, 0, Theatre, -1, FxNone},
        {"Muted Trumpet",  {Brass, "Muted Trumpet"}, 64, 64, 64, 110, 0, 35, 0, Room2, -1, FxNone},
        {"French Horns",   {Brass, "French Horn"}, 70, 64, 70, 115, 0, 45, 0, Hall1, -1, FxNone},
        {"Brass Section",  {Brass, "Brass Section"}, 64, 64, 64, 127, 0, 35, 0, Theatre, -1, FxCompressor},
        {"Synth Brass",    {Brass, "Synth Brass"}, 68, 64, 68, 105, 30, 35, 30, Plate, 0, FxNone},
        {"Poly Brass",     {Brass, "Analog Brass"}, 70, 64, 70, 100, 40, 35, 40, Plate, 1, FxNone},
    }},
    {72, DarkMagenta, {
        {"Soprano Sax",    {SaxFlute, "Soprano Sax"}, 64, 64, 64, 127, 0, 35, 0, Plate, -1, FxNone},
        {"Alto Sax",       {SaxFlute, "Alto Sax"}, 64, 64, 64, 127, 0, 35, 0, Plate, -1, FxNone},
        {"Tenor Sax",      {SaxFlute, "Tenor Sax"}, 64, 64, 64, 120, 0, 35, 0, Plate, -1, FxNone},
        {"Baritone Sax",   {SaxFlute, "Baritone Sax"}, 64, 64, 64, 115, 0, 30, 0, Plate, -1, FxNone},
        {"Oboe",           {SaxFlute, "Oboe"}, 64, 64, 64, 120, 0, 40, 0, Hall1, -1, FxNone},
        {"English Horn",   {SaxFlute, "English Horn"}, 64, 64, 64, 115, 0, 40, 0, Hall1, -1, FxNone},
        {"Bassoon",        {SaxFlute, "Bassoon"}, 64, 64, 64, 110, 0, 40, 0, Hall1, -1, FxNone},
        {"Clarinet",       {SaxFlute, "Clarinet"}, 64, 64, 64, 118, 0, 40, 0, Hall1, -1, FxNone},
    }},
    {80, Magenta, {
        {"Piccolo",        {SaxFlute, "Piccolo"}, 64, 64, 64, 127, 0, 40, 0, Hall1, -1, FxNone},
        {"Flute",          {SaxFlute, "Flute"}, 64, 64, 64, 120, 0, 40, 0, Hall1, -1, FxNone},
        {"Recorder",       {SaxFlute, "Recorder"}, 64, 64, 64, 115, 0, 35, 0, Room2, -1, FxNone},
        {"Pan Flute",      {SaxFlute, "Pan Flute"}, 68, 64, 72, 115, 0, 55, 0, Hall2, -1, FxNone},
        {"Bottle Blow",    {SaxFlute, "Blown Bottle"}, 70, 64, 70, 110, 0, 45, 0, Theatre, -1, FxNone},
        {"Shakuhachi",     {SaxFlute, "Shakuhachi"}, 66, 64, 72, 110, 0, 55, 0, Cathedral, -1, FxNone},
        {"Whistle",        {SaxFlute, "Whistle"}, 64, 64, 64, 127, 0, 35, 0, Room2, -1, FxNone},
        {"Ocarina",        {SaxFlute, "Ocarina"}, 64, 64, 64, 110, 0, 40, 0, Theatre, -1, FxNone},
    }},
    {88, LightGray, {
        {"Square Lead",    {Synth, "Square Lead"}, 64, 64, 64, 110, 30, 25, 0, Plate, -1, FxDelay},
        {"Saw Lead",       {Synth, "Saw Lead"}, 64, 64, 64, 115, 40, 25, 20, Plate, 0, FxDelay},
        {"Calliope Lead",  {Synth, "Calliope"}, 64, 64, 64, 110, 0, 35, 0, Theatre, -1, FxNone},
        {"Chiff Lead",     {Synth, "Chiff Lead"}, 64, 64, 64, 115, 0, 30, 0, Plate, -1, FxNone},
        {"Charang",        {Synth, "Charang"}, 64, 64, 64, 127, 20, 25, 0, Plate, -1, FxDistortion},
        {"Solo Vox",       {Synth, "Solo Voice"}, 70, 64, 70, 110, 0, 45, 30, Hall1, 0, FxNone},
        {"Fifth Lead",     {Synth, "Fifth Lead"}, 64, 64, 64, 110, 30, 30, 0, Plate, -1, FxPhaser},
        {"Bass & Lead",    {Synth, "Bass and Lead"}, 64, 64, 64, 105, 50, 20, 0, Room1, -1, FxFlanger},
    }},
    {96, Gray, {
        {"New Age Pad",    {Pad, "Fantasia"}, 90, 64, 96, 110, 0, 60, 40, Hall2, 0, FxNone},
        {"Warm Pad",       {Pad, "Warm Pad"}, 96, 64, 96, 95, 0, 60, 30, Hall2, 1, FxNone},
        {"Polysynth Pad",  {Pad, "Polysynth"}, 80, 64, 84, 105, 30, 50, 40, Plate, 4, FxNone},
        {"Choir Pad",      {StringChoir, "Choir Pad"}, 96, 64, 96, 110, 0, 70, 20, Cathedral, 1, FxNone},
        {"Bowed Pad",      {Pad, "Bowed Glass"}, 100, 64, 96, 100, 0, 60, 0, Hall2, -1, FxNone},
        {"Metal Pad",      {Pad, "Metal Pad"}, 90, 64, 96, 110, 40, 55, 40, Plate, 5, FxNone},
        {"Halo Pad",       {Pad, "Halo Pad"}, 100, 64, 100, 100, 0, 70, 30, Cathedral, 2, FxNone},
        {"Sweep Pad",      {Pad, "Sweep Pad"}, 96, 64, 100, 90, 70, 55, 0, Hall2, -1, FxPhaser},
    }},
    {104, DarkGray, {
        {"Sitar",          {Ethnic, "Sitar"}, 64, 64, 70, 127, 0, 35, 0, Theatre, -1, FxNone},
        {"Banjo",          {Guitar, "Banjo"}, 64, 60, 60, 127, 0, 25, 0, Room2, -1, FxNone},
        {"Shamisen",       {Ethnic, "Shamisen"}, 64, 60, 64, 120, 0, 30, 0, Room2, -1, FxNone},
        {"Koto",           {Ethnic, "Koto"}, 64, 64, 72, 120, 0, 45, 0, Hall1, -1, FxNone},
        {"Kalimba",        {Ethnic, "Kalimba"}, 64, 64, 72, 120, 0, 40, 0, Theatre, -1, FxNone},
        {"Bagpipe",        {Ethnic, "Bagpipe"}, 64, 64, 64, 127, 0, 35, 0, Arena, -1, FxNone},
        {"Fiddle",         {StringChoir, "Fiddle"}, 64, 64, 64, 120, 0, 30, 0, Room2, -1, FxNone},
        {"Shanai",         {Ethnic, "Shanai"}, 64, 64, 64, 115, 0, 35, 0, Theatre, -1, FxNone},
    }},
    {120, Black, {
        {"Standard Kit",   {Drumset, "Standard Kit"}, 64, 64, 64, 127, 0, 30, 0, Room1, -1, FxNone},
        {"Room Kit",       {Drumset, "Room Kit"}, 64, 64, 64, 127, 0, 35, 0, Room2, -1, FxNone},
        {"Power Kit",      {Drumset, "Power Kit"}, 64, 64, 64, 127, 0, 30, 0, Theatre, -1, FxCompressor},
        {"Electronic Kit", {Drumset, "Electronic Kit"}, 64, 64, 64, 127, 0, 25, 0, Plate, -1, FxNone},
        {"Analog Kit",     {Drumset, "Analog Kit"}, 64, 64, 64, 127, 0, 25, 0, Plate, -1, FxNone},
        {"Jazz Kit",       {Drumset, "Jazz Kit"}, 64, 64, 64, 120, 0, 30, 0, Room2, -1, FxNone},
        {"Brush Kit",      {Drumset, "Brush Kit"}, 64, 64, 64, 115, 0, 30, 0, Room2, -1, FxNone},
        {"Orchestra Kit",  {Drumset, "Orchestra Kit"}, 64, 64, 64, 127, 0, 45, 0, Hall1, -1, FxNone},
    }},
};

// Fits the gap that singleGroups leaves between the group starting at 8 and the one starting at
// 24.
constexpr int ORGAN_FIRST = 16;
constexpr Colour ORGAN_COLOUR = Red;
// Columns after the registration are percussion bits, vibrato/chorus type, rotary speed, drive,
// key click and reverb send. A type of -1 also leaves the vibrato/chorus bit clear in the
// percussion byte.
const OrganPatch organPatches[8] = {
    {"Full Drawbars",  "888888888", 0x00, 127, 127, true, 80, 30},
    {"Jazz Trio",      "888000000", 0x0D, -1, 0, false, 64, 20},
    {"Gospel Organ",   "888800000", 0x15, 127, 127, false, 72, 35},
    {"Rock Organ",     "888888000", 0x00, 77, 127, true, 96, 25},
    {"Ballad Flutes",  "808000000", 0x00, 51, 0, false, 48, 40},
    {"Soft Upper",     "008400000", 0x00, 26, 0, false, 40, 40},
    {"Click & Perc",   "838000000", 0x09, -1, 0, false, 110, 20},
    {"Theatre Organ",  "878645432", 0x00, 102, 0, false, 56, 60},
};

// Fits the gap between the group starting at 104, which ends at 111, and the drum kits at 120.
constexpr int DOUBLE_FIRST = 112;
constexpr Colour DOUBLE_COLOUR = White;
// The numbers after the two voices are the second part's volume, the split point and the reverb
// send. "Bass / Piano" thus plays its second part at volume 127 from key 55 up, with a send of 25
// on both parts.
const DoublePatch doublePatches[8] = {
    {"Piano & Strings",  Combine::Layer, {Piano, "Grand Piano"}, {StringChoir, "Strings"}, 90, 0, 35, Hall1},
    {"Piano & Pad",      Combine::Layer, {Piano, "Grand Piano"}, {Pad, "Warm Pad"}, 80, 0, 40, Hall2},
    {"EP & Vibes",       Combine::Layer, {Piano, "Electric Piano"}, {Chrom, "Vibraphone"}, 90, 0, 30, Plate},
    {"Strings & Horns",  Combine::Layer, {StringChoir, "Strings"}, {Brass, "French Horn"}, 95, 0, 45, Hall1},
    {"Bass / Piano",     Combine::KeySplit, {BassFx, "Finger Bass"}, {Piano, "Grand Piano"}, 127, 55, 25, Room2},
    {"Bass / Organ",     Combine::KeySplit, {BassFx, "Acoustic Bass"}, {Organ, "Drawbar Organ"}, 120, 55, 25, Room2},
    {"Soft EP/Hard Pno", Combine::VelocitySplit, {Piano, "Soft EPiano"}, {Piano, "Bright Piano"}, 127, 96, 30, Room2},
    {"Morph Str>Brass",  Combine::Morph, {StringChoir, "Strings"}, {Brass, "Brass Section"}, 127, 0, 40, Hall1},
};

// Stores the name as a fixed-size field padded with zeros. A name that fills the field has no
// terminating zero and a longer one is cut, so code reading it must stop at the field size.
void setName(TProgram *p, const char *name)
{
    // The field is cleared first because the copy below brings only the characters of the new
    // name; without this, the tail of a longer default name would remain behind a shorter one.
    std::memset(p->name, 0, sizeof(p->name));
    std::memcpy(p->name, name, qMin(std::strlen(name), sizeof(p->name)));
}

// The built-in voice catalogue the programs take their voices from.
TGmWavetable catalogue;
// Set when a program names a voice the catalogue does not list.
bool voiceMissing = false;

// The part plays the catalogue voice of that name: its family and slot, and
// the bank and program numbers the module plays it by.
void setVoice(TProgram *p, int part, Voice v)
{
    // The family number is used as an index without a range check, so a Voice has to carry one of
    // the Family values.
    const TGmFamily &family = catalogue.families[v.family];
    // The count comes from the parsed descriptor, so the second condition keeps the scan inside
    // the fixed array should the count be larger. The first match wins if a family lists a name
    // twice.
    for (uint16_t slot = 0; slot < family.count && slot < GM_VOICES_PER_FAMILY; ++slot) {
        const TGmVoice &voice = family.voices[slot];
        if (std::strncmp(voice.name, v.name, GM_VOICE_NAME_SIZE) == 0) {
            // The slot just found is stored with the family, next to the bank and program number
            // copied from the catalogue entry, so the two ways of naming the voice agree.
            p->partVoice[part] = {v.family, uint8_t(slot), voice.bank, voice.pch};
            return;
        }
    }
    // A missing voice is reported but does not stop the build, so one run lists all the missing
    // names. The part keeps its earlier voice in memory, and main() sees the flag and writes no
    // file.
    std::fprintf(stderr, "the voice catalogue lists no \"%s\" in family %d\n", v.name, v.family);
    voiceMissing = true;
}

// Takes one digit of a registration string. Digits outside '0' to '8' are not caught: '9' would
// give 143, beyond the 0 to 127 range.
uint8_t drawbarLevel(char position)
{
    // positions 0..8 spread over 0..127
    const int d = position - '0';
    // Adding 4, half the divisor, rounds to the nearest level: position 3 gives 385 / 8 = 48,
    // position 4 gives 512 / 8 = 64 and position 8 gives 1020 / 8 = 127. The registration
    // "838000000" therefore starts 127, 48, 127 and continues with zeros.
    return uint8_t((d * 127 + 4) / 8);
}

// Switches on the effects named in `fx` and sets a few of their parameters; the parameters not
// assigned here keep what initProgramDefaults() gave them. It does not refuse conflicting flags
// itself but leaves that to check().
void applyInsert(TProgram *p, unsigned fx)
{
    // Without effects, the insert block and its switch stay as the program defaults have them.
    if (fx == FxNone)
        return;
    TInsert &in = p->insert;
    p->insertOn[0] = 1;
    uint8_t slot1 = 0;
    uint8_t slot2 = 0;

    if (fx & FxCompressor) {
        in.compressorOn = 1;
        in.compressorRatio = 6000;
        in.compressorThreshold = 10000;
        in.compressorMakeUpGain = 4000;
    }
    // Overdrive and distortion are two types of the same unit, so they share one branch. If both
    // flags were given, each choice below would come out as overdrive.
    if (fx & (FxOverdrive | FxDistortion)) {
        slot1 = 1;
        in.distorsorOn = 1;
        in.distorsorType = (fx & FxOverdrive) ? 0 : 1;
        in.distorsorDrive = (fx & FxOverdrive) ? 9000 : 13000;
        in.distorsorBrightOut = 12000;
        in.distorsorLevel = (fx & FxOverdrive) ? 12000 : 10000;
    }
    // The four modulation effects share one unit and one type field, so a single branch is taken,
    // in the order chorus, phaser, flanger, rotary. Two of these flags together would go unnoticed
    // by check(), because modOn is still just 1.
    if (fx & (FxChorus | FxPhaser | FxFlanger | FxRotary)) {
        in.modOn = 1;
        if (fx & FxChorus) {
            in.modType = 0;
            in.modDepth = 9000;
            in.modRate = 2500;
        } else if (fx & FxPhaser) {
            in.modType = 3;
            in.modRate = 1200;
            in.modFeedback = 10000;
        } else if (fx & FxFlanger) {
            in.modType = 2;
            in.modRate = 800;
            in.modFeedback = 11000;
        } else {
            in.modType = 4;
            in.modFastRate = 12000;
            in.modAccelerationTime = 6000;
            in.modBrakeTime = 8000;
            in.modDirectivity = 8191;
            in.modMicAngle = 2;
        }
    }
    // Wah and tremolo share the second slot, as 1 and 2. The modulation effects leave that slot
    // number at 0, although check() counts them against the same limit.
    if (fx & FxWah) {
        slot2 = 1;
        in.wahOn = 1;
        in.wahType = 0;
        in.wahSensitivity = 10000;
        in.wahDecay = 6000;
    }
    if (fx & FxTremolo) {
        slot2 = 2;
        in.tremoloOn = 1;
        in.tremoloType = 1;
        in.tremoloDepth = 9000;
        in.tremoloRate = 6000;
    }
    if (fx & FxDelay) {
        in.delayOn = 1;
        in.delayType = 1;
        in.delayLevel = 7000;
        in.delayTime = 5000;
        in.delayFeedback = 6000;
    }
    // Like the delay, this effect has no number in insertSlots and no part in the limits of
    // check(), so it can be added to any other combination.
    if (fx & FxHqDistortion) {
        in.hqDistorsorOn = 1;
        in.hqDistorsorType = 5;
        in.hqDistorsorDrive = 90;
        in.hqDistorsorLevel = 100;
    }
    // Two selections share the byte: the low four bits are 1 for the distorsor and the high four
    // bits are 1 for wah or 2 for tremolo. Wah with compressor gives 0x10, tremolo alone 0x20 and
    // overdrive with delay 0x01. The compressor has no number of its own and leaves the low half
    // at 0.
    in.insertSlots = uint8_t(slot1 | (slot2 << 4));
}

// Replaces the whole reverb and chorus blocks with preset rows; a negative index leaves the block
// alone. The indices are not checked against the size of the preset tables. How much of a part
// reaches each effect is set apart from this, in the send levels.
void applyEffects(TProgram *p, int reverbPreset, int chorusPreset)
{
    // A factory program takes the sound settings of a reverb preset but
    // keeps the reverb block's unedited byte 4 as a new program has it (4);
    // only the preset chooser writes a preset's 0 there.
    if (reverbPreset >= 0) {
        // The byte has to be saved before the assignment, which copies every field of the preset,
        // this one included.
        const uint8_t spare = p->reverb.spare;
        p->reverb = gReverbPresets[reverbPreset];
        p->reverb.spare = spare;
    }
    if (chorusPreset >= 0)
        p->chorus = gChorusPresets[chorusPreset];
}

// Expects a program already filled by initProgramDefaults(), as the other two builders do: what is
// not assigned here, such as volume and key range, comes from those defaults.
void buildSingle(TProgram *p, const SinglePatch &s, Colour colour)
{
    setName(p, s.name);
    p->color = colour;
    setVoice(p, 0, s.voice);
    p->envelope[0].attack = s.attack;
    p->envelope[0].decay = s.decay;
    p->envelope[0].release = s.release;
    p->cutoff[0] = s.cutoff;
    p->resonance[0] = s.resonance;
    p->reverbSend[0] = s.reverbSend;
    p->chorusSend[0] = s.chorusSend;
    // Drum kits ignore the default sustain setting; other families keep it.
    if (s.voice.family == Drumset)
        p->sustain[0] = 0;
    applyEffects(p, s.reverbPreset, s.chorusPreset);
    applyInsert(p, s.fx);
}

// Uses the organ block for the sound and keeps part 0 only as a silent holder of a matching voice.
// The reverb send is therefore written to the organ block and not to the part.
void buildOrgan(TProgram *p, const OrganPatch &o)
{
    setName(p, o.name);
    p->color = ORGAN_COLOUR;
    setVoice(p, 0, {Organ, "Drawbar Organ"});
    p->enable[0] = 0;           // the organ section plays alone
    TDrawbar &org = p->organ;
    // Bit 0 is the on switch and the volume sits in the seven bits above it, so a volume of 100 is
    // stored as 201.
    org.onVolume = uint8_t((100 << 1) | 1);
    // Reads nine characters without looking at the string's length, so each registration needs all
    // nine digits, with 0 for a drawbar pushed in.
    for (int i = 0; i < 9; ++i)
        org.drawbars[i] = drawbarLevel(o.registration[i]);
    org.percussion = o.percussion;
    if (o.vibratoChorusType >= 0) {
        // Bit 1 of the percussion byte switches vibrato/chorus on. It is added with |= after the
        // table value is stored, so the percussion bits survive: "Gospel Organ" goes from 0x15 to
        // 0x17.
        org.percussion |= 0x02;
        org.vibratoChorusType = uint8_t(o.vibratoChorusType);
    }
    org.rotarySpeed = o.rotarySpeed;
    org.driveOn = o.drive ? 1 : 0;
    org.keyClick = o.keyClick;
    org.reverbSend = o.reverbSend;
}

// Sets up what the four modes have in common, then adjusts ranges, pan or morphing for the one in
// use. Both parts get the same reverb send, and the chorus block keeps its default.
void buildDouble(TProgram *p, const DoublePatch &d)
{
    setName(p, d.name);
    p->color = DOUBLE_COLOUR;
    setVoice(p, 0, d.first);
    setVoice(p, 1, d.second);
    p->enable[1] = 1;
    p->volume[1] = d.secondVolume;
    p->reverbSend[0] = d.reverbSend;
    p->reverbSend[1] = d.reverbSend;
    switch (d.combine) {
    case Combine::Layer:
        // The layered parts are placed 10 steps to either side of 64. The second part also gets
        // its own attack and release, while the first keeps the default envelope.
        p->pan[0] = 54;
        p->pan[1] = 74;
        p->envelope[1].attack = 72;
        p->envelope[1].release = 76;
        break;
    case Combine::KeySplit:
        // The ranges meet without overlap or gap: a split point of 55 gives keys 0 to 54 to the
        // first part and 55 to 127 to the second. The first part's sustain is cleared as well, as
        // for drum kits.
        p->keyRange[0] = {0, uint8_t(d.splitPoint - 1)};
        p->keyRange[1] = {d.splitPoint, 127};
        p->sustain[0] = 0;
        break;
    case Combine::VelocitySplit:
        // Same arithmetic as the key split, on velocity: with 96, the first part answers 0 to 95
        // and the second 96 to 127.
        p->velocityRange[0] = {0, uint8_t(d.splitPoint - 1)};
        p->velocityRange[1] = {d.splitPoint, 127};
        break;
    case Combine::Morph:
        p->morphingSlot[0] = 1;
        p->morphingSlot[1] = 2;
        // Sets bit 1 alone, which passes the rule in check() that bits 0 and 3 must not be set
        // together.
        p->morphingControl = 2;     // modulation wheel
        break;
    }
    applyEffects(p, d.reverbPreset, -1);
}

// Last test of the finished programs before anything is written. It stops at the first program
// that breaks a rule and prints its number, so a second bad program shows up only on the next run.
bool check(const TPrograms &bank)
{
    bool ok = true;
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        const TProgram &p = bank.programs[i];
        const TInsert &in = p.insert;
        if (p.name[0] == 0 || !gColorNames.contains(p.color))
            ok = false;
        // The switches are added as 0 or 1, so a sum above 1 means two effects want the same
        // place. Wah with compressor passes, with one in each sum; chorus with tremolo would fail
        // the second.
        if (in.compressorOn + in.distorsorOn > 1 || in.modOn + in.wahOn + in.tremoloOn > 1)
            ok = false;
        if ((p.morphingControl & 1) && (p.morphingControl & 8))
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "program %d breaks the record rules\n", i);
            return false;
        }
    }
    return true;
}

} // namespace

// Returns 2 for a wrong argument count, 1 for any later failure and 0 once the file is in place.
// The order matters: settings are redirected and the catalogue is loaded before programs are
// built, and the header is finalised after the last change to the bank.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.pre>\n", argv[0]);
        return 2;
    }

    // Keep any stored default program out of the factory bank.
    QTemporaryDir settingsDir;
    if (!settingsDir.isValid()) {
        std::fprintf(stderr, "cannot create a private settings directory\n");
        return 1;
    }
    // Has to come before the program defaults are made, since setPath() does not affect QSettings
    // objects that already exist. User and system scope are both redirected, as a lookup can fall
    // back from one to the other.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(format, QSettings::SystemScope, settingsDir.path());
    }

    QFile descriptor(QStringLiteral(ZOR_VOICE_DESCRIPTOR));
    if (!descriptor.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the voice descriptor %s\n", ZOR_VOICE_DESCRIPTOR);
        return 1;
    }
    // setVoice() searches this catalogue, so it must be filled before the first builder runs. A
    // voice that does not arrive here surfaces later as a missing name.
    parseVoiceDescriptor(&descriptor, &catalogue, 0);

    // Needed before check(), which looks up each program's colour in gColorNames.
    initColorNames();

    static TPrograms bank;
    // The bank's raw bytes become the file, so bytes that no later step assigns must have a known
    // value for the output to be the same on each run.
    std::memset(&bank, 0, sizeof(bank));
    // All programs get defaults before any builder runs, because the builders assign only what
    // differs. Calling this after a builder would undo its work.
    for (int i = 0; i < MAX_PROGRAMS; ++i)
        initProgramDefaults(&bank.programs[i]);

    for (const SingleGroup &group : singleGroups)
        for (int i = 0; i < 8; ++i)
            buildSingle(&bank.programs[group.firstProgram + i], group.patches[i], group.colour);
    for (int i = 0; i < 8; ++i)
        buildOrgan(&bank.programs[ORGAN_FIRST + i], organPatches[i]);
    for (int i = 0; i < 8; ++i)
        buildDouble(&bank.programs[DOUBLE_FIRST + i], doublePatches[i]);

    // The set-up is part of the same bank and is written with it, so it too must be complete
    // before the header is finalised.
    TSetup &setup = bank.setup;
    setup.portAssign[0] = uint8_t(PortAssignment::Gm);
    setup.portAssign[1] = uint8_t(PortAssignment::Sys);
    setup.portAssign[2] = uint8_t(PortAssignment::Keyb);
    setup.portAssign[3] = uint8_t(PortAssignment::Keyb);
    setup.mainVolume = 107;
    setup.gmVolume = 127;
    setup.usbHostRxChannel = 16;
    setup.midiClassicRxChannel = 16;

    // The header carries a checksum, so this has to stay the last change to the bank; check()
    // below only reads it.
    finalizeProgramsHeader(&bank);

    // Leaves before the output file is opened, so a failed build does not touch an existing bank
    // at that path.
    if (voiceMissing || !check(bank))
        return 1;

    // QSaveFile writes to a temporary file and puts it in place of the target on commit(). If a
    // step fails and main() returns, the old file remains.
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    // The conditions run left to right and stop at the first failure, so commit() is reached only
    // after a complete write. The bank is written as it lies in memory, which makes the layout of
    // TPrograms the file format: changing its fields, packing or byte order changes the file.
    if (!out.open(QIODevice::WriteOnly)
        || out.write(reinterpret_cast<const char *>(&bank), sizeof(bank)) != qint64(sizeof(bank))
        || !out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
