#!/usr/bin/env python3
"""Writes the built-in voice descriptor of the editor.

The descriptor lists the module's wavetable voices by family and its drum
sets. It is written once and committed; the build embeds the text files.

    python3 scripts/make_voice_descriptor.py [resources-dir]

Both files get the same content:
    WaveTableVoicesDescriptor5916.txt
    ZOR_VAD025_WaveTableVoicesDescriptor5916.txt
"""
import os
import sys

FAMILIES = [
    ("Piano", [
        "Bright Piano", "Grand Piano", "Stereo Piano", "Mellow Piano",
        "Upright Piano", "Honky-Tonk", "Dance Piano", "Rock Piano",
        "Ballad Piano", "Jazz Piano", "Soft Piano", "Piano Hall",
        "Piano Room", "Piano Pad", "Piano Strings", "Electric Piano",
        "Tine Piano", "Reed Piano", "Bell EPiano", "Chorus EPiano",
        "Phaser EPiano", "Tremolo EP", "Soft EPiano", "Hard EPiano",
        "FM Piano", "Digital Piano", "Harpsichord", "Harpsi Octave",
        "Harpsi Lute", "Clavi", "Clavi Wah", "Pulse Clavi", "Toy Piano",
        "Piano Octave", "Piano Fifth", "Layered Piano", "Warm Piano",
        "Dark Piano", "Bright Grand", "Stage Piano", "Club Piano",
        "Lounge Piano", "Saloon Piano",
    ]),
    ("Chrom", [
        "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
        "Vibraphone Tremolo", "Marimba", "Soft Marimba", "Xylophone",
        "Tubular Bells", "Church Bells", "Carillon", "Dulcimer",
        "Cimbalom", "Handbells", "Crotales", "Glass Harp", "Wind Chimes",
        "Steel Celesta", "Soft Vibes", "Wood Marimba", "Bell Mallet",
        "Chime Bars", "Tinkle Bell", "Mallet Pad", "Bell Choir",
        "Bass Marimba",
    ]),
    ("Organ", [
        "Drawbar Organ", "Percussive Organ 2", "Perc Organ", "Rock Organ",
        "Church Organ", "Reed Organ", "Pipe Organ", "Full Organ",
        "Jazz Organ", "Gospel Organ", "Theatre Organ", "Cathedral",
        "Chapel Organ", "Positive Organ", "Mellow Organ", "Bright Organ",
        "Click Organ", "Rotary Organ", "Fast Rotary", "Slow Rotary",
        "Organ 8 Feet", "Flute Stops", "Principal 8", "Principal 4",
        "Mixture", "Tibia", "Vox Humana", "Celeste Organ", "Combo Organ",
        "Harmonium", "Puff Organ", "Sixties Organ", "Soul Organ",
        "Ballad Organ", "Blues Organ", "Rock Organ 2", "Perc Organ 3",
        "Bass Pedal", "Diapason", "Bourdon", "Trumpet Stop", "Reed Stop",
    ]),
    ("Accordion", [
        "Accordion", "Cantora Bandoneon", "Bandoneon", "Musette",
        "Tango Accord", "French Musette", "Italian Accord", "Harmonica",
        "Blues Harp", "Melodica", "Concertina", "Button Accord",
        "Piano Accord", "Accordion Oct", "Master Reg", "Bassoon Reg",
        "Clarinet Reg", "Violin Reg", "Oboe Reg", "Bandoneon Soft",
        "Cajun Accord", "Polka Accord", "Folk Accordion", "Diatonic Acc",
        "Accordion Dry", "Chromatic Harm",
    ]),
    ("Guitar", [
        "Nylon String Guitar", "Nylon Guitar", "Steel Guitar",
        "Twelve String", "Jazz Guitar", "Clean Guitar", "Muted Guitar",
        "Funk Guitar", "Overdrive Gtr", "Distortion Gtr", "Feedback Gtr",
        "Gtr Harmonics", "Chorus Guitar", "Mandolin", "Banjo", "Ukulele",
        "Lap Steel", "Pedal Steel", "Resonator Gtr", "Flamenco Gtr",
        "Classic Guitar", "Folk Guitar", "Slide Guitar", "Twang Guitar",
        "Tremolo Guitar", "Wah Guitar", "Power Chords", "Rhythm Guitar",
        "Lead Guitar", "Crunch Guitar", "Hollow Body", "Solid Body",
        "Baritone Gtr", "Gtr Strum", "Nylon Soft", "Steel Soft",
        "Octave Guitar", "Palm Mute", "Clean Chorus", "Dist Lead",
        "Fuzz Guitar", "Surf Guitar",
    ]),
    ("String-Choir", [
        "Strings", "Slow Strings", "Fast Strings", "Warm Strings",
        "Octave Strings", "Pizzicato Strings", "Pizzicato",
        "Tremolo Str", "Violin", "Viola", "Cello", "Contrabass", "Fiddle",
        "Orchestra", "Harp", "Choir Aahs", "Voice Oohs", "Synth Voice",
        "Boys Choir", "Girls Choir", "Male Choir", "Female Choir",
        "Gospel Choir", "Soprano", "Alto", "Tenor", "Bass Voice",
        "Humming", "Doo Voice", "Scat Voice", "Orchestra Hit", "Timpani",
        "Staccato Str", "Marcato Str", "Legato Strings", "Chamber Str",
        "Solo Violin", "Solo Viola", "Solo Cello", "Violin Section",
        "Cello Section", "Str Ensemble", "Sixties Str", "Synth Strings",
        "Analog Str", "Soft Strings", "Bright Strings", "Dark Strings",
        "Col Legno", "Spiccato", "Strings Swell", "Str Crescendo",
        "Orchestra Pad", "Choir Pad", "Angel Choir", "Church Choir",
        "Children Choir", "Chant", "Monks", "Vox Pad", "Breath Choir",
        "Whisper Voice", "Ahh Choir", "Ooh Choir", "Mmm Choir",
        "Cello Pizz", "Bass Pizz", "Harp Gliss", "Harp Soft",
    ]),
    ("Brass", [
        "Trumpet", "Soft Trumpet", "Muted Trumpet", "Flugelhorn", "Cornet",
        "Trombone", "Bass Trombone", "Tuba", "French Horn", "Horn Section",
        "Brass Section", "Brass Fall", "Brass Swell", "Synth Brass",
        "Analog Brass", "Jump Brass", "Pop Brass", "Big Band", "Fanfare",
        "Brass Stabs", "Euphonium", "Baritone Horn", "Alphorn",
        "Mellophone", "Sousaphone", "Piccolo Tpt", "Wah Trumpet",
        "Jazz Trumpet", "Warm Horns", "Octave Brass", "Brass Pad",
        "Mariachi Tpt", "Trumpet Shake", "Trombone Solo", "Horn Solo",
        "Bugle", "Post Horn", "Bright Brass", "Soft Brass", "Brass Hits",
        "Trombone Slide",
    ]),
    ("Sax-Flute", [
        "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
        "Breathy Tenor", "Growl Sax", "Sax Section", "Oboe",
        "English Horn", "Bassoon", "Contrabassoon", "Clarinet",
        "Bass Clarinet", "Piccolo", "Flute", "Alto Flute", "Recorder",
        "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
        "Tin Whistle", "Irish Flute", "Jazz Flute", "Flute Vibrato",
        "Breath Flute", "Bamboo Flute", "Fife", "Soft Clarinet",
        "Jazz Clarinet", "Oboe Solo", "Woodwinds", "Reed Section",
        "Sax Fall", "Soft Alto Sax", "Tenor Ballad", "Sub Tone Sax",
        "Bari Honk", "Flute Flutter", "Flute Ensemble", "Clarinet Trio",
        "Double Reed", "Bansuri", "Ney Flute", "Low Whistle",
        "Sopranino Sax", "Alto Recorder",
    ]),
    ("Pad", [
        "Warm Pad", "Polysynth", "Space Voice", "Bowed Glass", "Metal Pad",
        "Halo Pad", "Sweep Pad", "Fantasia", "Soundtrack", "Crystal",
        "Atmosphere", "Brightness", "Goblin", "Echo Drops", "Star Theme",
        "Ice Rain", "Rain Pad", "Dark Pad", "Airy Pad", "Glass Pad",
        "Wind Pad", "Analog Pad", "Digital Pad", "Slow Pad",
        "Evolving Pad", "Dream Pad", "Night Pad", "Ocean Pad", "Cloud Pad",
        "Shimmer Pad", "Resonant Pad", "Sine Pad", "Saw Pad", "Square Pad",
        "PWM Pad", "String Pad", "Bell Pad", "Organ Pad", "Vocal Pad",
        "Noise Sweep", "Drone Pad", "Filter Pad", "Hollow Pad",
        "Motion Pad",
    ]),
    ("Synth", [
        "Square Lead", "Saw Lead", "Sine Lead", "Calliope", "Chiff Lead",
        "Charang", "Solo Voice", "Fifth Lead", "Bass and Lead",
        "Sync Lead", "Pulse Lead", "Triangle Lead", "Mono Lead",
        "Poly Lead", "Detuned Lead", "Whistle Lead", "Soft Lead",
        "Hard Lead", "Acid Lead", "Trance Lead", "Pluck Synth",
        "Seq Pluck", "Chord Synth", "Brass Lead", "Portamento",
        "Wobble Lead", "Retro Lead", "Chip Lead", "8-Bit Lead",
        "Saw Stack", "Super Saw", "Unison Saw", "Organ Lead",
        "Flute Lead", "Vox Lead", "Ring Mod", "Bell Synth", "Glass Synth",
        "Stab Synth", "House Stab", "Rave Stab", "Synth Keys",
        "Poly Keys", "Analog Keys", "FM Lead", "Sweep Lead", "Noise Lead",
        "Laser Lead", "Hollow Lead",
    ]),
    ("Ethnic", [
        "Sitar", "Tanpura", "Shamisen", "Koto", "Kalimba", "Bagpipe",
        "Shanai", "Paraguayan Harp", "Oud", "Saz", "Bouzouki",
        "Balalaika", "Erhu", "Pipa", "Guzheng", "Santur", "Tabla",
        "Steel Drums", "Gamelan", "Didgeridoo", "Charango", "Cuatro",
        "Kora", "Duduk", "Zurna", "Uilleann Pipes", "Hurdy Gurdy",
        "Jaw Harp", "Mbira", "Yangqin", "Sarod",
    ]),
    ("Bass-FX", [
        "Acoustic Bass", "Finger Bass", "Pick Bass", "Fretless Bass",
        "Slap Bass", "Slap Bass 2", "Synth Bass", "Synth Bass 2",
        "Synth Bass Resonant", "Analog Bass", "Acid Bass", "Rubber Bass",
        "Sub Bass", "Upright Bass", "Jazz Bass", "Rock Bass", "Funk Bass",
        "Muted Bass", "Fingered Bass", "Bass Harmonics", "Sine Bass",
        "Saw Bass", "Square Bass", "Pulse Bass", "FM Bass", "Wobble Bass",
        "Detuned Bass", "Deep Bass", "Warm Bass", "Punch Bass",
        "Click Bass", "Growl Bass", "Dist Bass", "Fuzz Bass",
        "Octave Bass", "Bass Slide", "Bass Pluck", "Techno Bass",
        "House Bass", "Dub Bass", "Reggae Bass", "Disco Bass",
        "Electro Bass", "Mono Bass", "Seq Bass", "Resonant Bass",
        "Filter Bass", "Bass Stab", "Fretless Wide", "Finger Bass 2",
        "Pick Bass 2", "Upright Pizz", "Picked Mute", "Bass and Gtr",
        "Gtr Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
        "Telephone", "Helicopter", "Applause", "Gunshot", "Thunder",
        "Wind", "Stream", "Bubbles", "Train", "Jet Plane", "Starship",
        "Car Engine", "Car Pass", "Car Crash", "Siren", "Door Creak",
        "Door Slam", "Footsteps", "Heartbeat", "Laughing", "Screaming",
        "Punch", "Explosion", "Dog Bark", "Horse Gallop", "Crickets",
        "Bird Song", "Waves", "Crowd", "Clock Tick", "Scratch",
        "Scratch 2", "Laser Gun", "Zap", "Noise Burst", "White Noise",
        "Sweep Up", "Sweep Down", "Riser", "Downlifter", "Impact",
        "Whoosh", "Reverse Cymbal", "Cymbal Swell", "Bell FX",
        "Glass Break", "Water Drop", "Fire", "Rain Storm", "Thunder Roll",
        "Wind Howl", "Ghost Voice", "Robot Voice", "Radio Noise",
        "Tape Stop", "Vinyl Crackle", "Metal Hit", "Anvil", "Gong",
        "Taiko", "Woodblock", "Melodic Tom", "Synth Drum",
    ]),
]

DRUM_SETS = [
    "707", "Standard Kit", "Standard Kit 2", "Standard Kit 3", "Room Kit",
    "Room Kit 2", "Power Kit", "Power Kit 2", "Electronic Kit",
    "Analog Kit", "Jazz Kit", "Jazz Kit 2", "Brush Kit", "Brush Kit 2",
    "Orchestra Kit", "SFX Kit", "Dance Kit", "Techno Kit", "House Kit",
    "Hip Hop Kit", "Rock Kit", "Heavy Rock Kit", "Funk Kit", "Soul Kit",
    "Pop Kit", "Vintage Kit", "Studio Kit", "Live Kit", "Arena Kit",
    "Dry Kit", "Ambient Kit", "Big Room Kit", "Tight Kit", "Fat Kit",
    "Reggae Kit", "Latin Kit", "Salsa Kit", "Samba Kit", "Bossa Kit",
    "Afro Kit", "Indian Kit", "Arabic Kit", "Asian Kit", "Marching Kit",
    "Military Kit", "Concert Kit", "Tabla Kit", "Conga Kit", "Cajon Kit",
    "Percussion", "Hand Perc", "Lo-Fi Kit", "Industrial Kit", "Trap Kit",
    "Breakbeat Kit", "Garage Kit", "Disco Kit", "Country Kit",
    "Blues Kit", "Metal Kit", "Punk Kit", "Stick Kit",
]

COUNTS = [43, 26, 42, 26, 42, 69, 41, 48, 44, 49, 31, 121]

# Per family: reverb, chorus, start key, stop key, insert effect.
SOUND = [
    (40, 20, 0, 127, 0), (50, 10, 24, 108, 0), (30, 30, 0, 127, 2),
    (30, 20, 0, 127, 0), (35, 25, 16, 100, 1), (60, 30, 12, 120, 0),
    (40, 10, 24, 108, 0), (40, 15, 24, 108, 0), (70, 40, 0, 127, 0),
    (30, 20, 0, 127, 3), (45, 10, 24, 108, 0), (20, 0, 12, 120, 0),
]

# Voices kept in the text but switched off.
DISABLED = [
    (0, 106, 0, "Piano Test"),
    (5, 69, 5, "Strings Old"),
    (9, 49, 9, "Lead Draft"),
]

TARGET_SIZE = 46009


def voice_line(bank, pch, family, image, name):
    rev, cho, lo, hi, ins = SOUND[family]
    noise = 1 if family == 11 and name.endswith(("Noise", "Wind", "Waves")) else 0
    group = 0 if family == 0 else 16 + family
    nums = [bank, pch, family, image, 127, noise, 127, rev, group, 127,
            cho, lo, hi, ins, 0, 0, 0, 0, 128, 128]
    return "$," + ",".join(str(n) for n in nums) + ",\t" + name


def build(filler):
    names = [n for _, ns in FAMILIES for n in ns] + DRUM_SETS
    assert [len(ns) for _, ns in FAMILIES] == COUNTS
    assert len(DRUM_SETS) == 62
    assert len(set(names)) == len(names), "names repeat"
    assert all(n.isascii() for n in names)
    long_names = [n for n in names if len(n.encode()) > 14]
    assert len(long_names) == 7, long_names

    head = [
        "# ZOR wavetable voice descriptor, firmware 5916",
        "# One voice per line. The module plays a voice by bank and program",
        "# change number; the family decides where the editor lists it.",
        "# Names longer than 14 characters are cut by the editor.",
        "# Voice line:",
        "# $,banco,pch,famiglia, imageidx, Varitone,Gruppo_noise,Real Time Control,"
        "rev,gruppo_strumenti,cho_max,cho,start_key,stop_key,insert_idx,empty0,emprty1,"
        "Nome Strumento",
        "# (20 numbers in all: the last four spare columns are 0,0,128,128)",
        "#",
        "# Drum set line:",
        "# !,idx,pch,imageidx,RR,Nome Drum Set",
        "#",
        "# Family numbers:",
    ]
    fams = ["@,%d,%s" % (i, f) for i, (f, _) in enumerate(FAMILIES)]
    lines = head + fams + [""]
    lines += [
        "# Drum sets have no family column: they always go to the Drumset list, bank 0.",
        "# Lines beginning with # are comments; a # in front of a $ switches that voice off.",
        "# Bank 0 holds the pianos and the drum sets, banks 1 to 11 the others.",
        "#" + "-" * filler,
        "",
    ]

    used = set()
    image = 50
    for fam, (fname, fnames) in enumerate(FAMILIES):
        lines += ["#", "# %s (%d)" % (fname, len(fnames)), "#"]
        for i, name in enumerate(fnames):
            if fam == 0:
                bank, pch = 0, (1 + i if i < 33 else 96 + i - 33)
            else:
                bank, pch = fam, i
            assert (bank, pch) not in used
            used.add((bank, pch))
            lines.append(voice_line(bank, pch, fam, image, name))
            image += 1
        for dfam, dpch, dbank, dname in DISABLED:
            if dfam == fam:
                lines.append("#" + voice_line(dbank, dpch, fam, 0, dname))
    lines += ["#", "# Drumset (62)", "#"]
    for i, name in enumerate(DRUM_SETS):
        pch = 34 + i
        assert (0, pch) not in used
        used.add((0, pch))
        lines.append("!,%d,%d,%d,0,\t%s" % (i, pch, 279 + 3 * i, name))
    return lines


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    lines = build(1)
    size = len("\r\n".join(lines).encode())
    filler = 1 + TARGET_SIZE - size
    assert filler >= 1, size
    lines = build(filler)
    text = "\r\n".join(lines).encode()

    kinds = {"#": 0, "@": 0, "": 0, "$": 0, "!": 0}
    for line in lines:
        kinds[line[:1]] += 1
    assert kinds == {"#": 58, "@": 12, "": 2, "$": 582, "!": 62}, kinds
    assert len(lines) == 716 and len(text) == TARGET_SIZE, (len(lines), len(text))

    for name in ("WaveTableVoicesDescriptor5916.txt",
                 "ZOR_VAD025_WaveTableVoicesDescriptor5916.txt"):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(text)


if __name__ == "__main__":
    main()
