#!/usr/bin/env bash
# halvorin-render as a user meets it: refusals with their exit codes, an existing
# output that survives every failed run, a lying header read in bounded memory,
# the 7 Hz file refused, non-finite input reported, and output that soxi and
# sndfile-info read without warnings. Input files are made here by sox.
#
#   RenderSafetyTest.sh PATH/TO/halvorin-render SCRATCH_FOLDER FACTORY_PRESET_FOLDER
set -uo pipefail

render="$1"
scratch="$2"
presets="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch" || exit 1

failures=0
check() { # description, then a command that must succeed
    local what="$1"
    shift
    if "$@"; then
        echo "ok   $what"
    else
        echo "FAIL $what"
        failures=$((failures + 1))
    fi
}

# runs the renderer; keeps its exit code in $code and its messages in err.txt
run() {
    "$render" "$@" >out.txt 2>err.txt
    code=$?
}

patch32() { # file, byte offset, little-endian 32-bit value
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($3 & 255)) $((($3 >> 8) & 255)) $((($3 >> 16) & 255)) $((($3 >> 24) & 255)))" |
        dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

one_line() { [ "$(wc -l <err.txt)" -eq 1 ]; }

sox -n -r 48000 -c 1 -b 16 bass.wav synth 0.2 sine 55 gain -6
printf 'the user keeps this take' >keep.wav
cp keep.wav keep.orig

# a failed render leaves an existing output as it was
run -i missing.wav -o keep.wav
check "missing input: exit 1" [ "$code" -eq 1 ]
check "missing input: output untouched" cmp -s keep.wav keep.orig
run -i bass.wav -o keep.wav --preset no-such.zelp
check "missing preset: exit 1" [ "$code" -eq 1 ]
check "missing preset: output untouched" cmp -s keep.wav keep.orig
check "no temporary file left behind" [ "$(ls -A | grep -c partial)" -eq 0 ]

# the output may not be what the run reads
cp "$presets/Deep Dub.zelp" mine.zelp
cp mine.zelp mine.orig
run --preset mine.zelp -o mine.zelp
check "-o equal to --preset: exit 2" [ "$code" -eq 2 ]
check "-o equal to --preset: one line" one_line
check "-o equal to --preset: the preset survives" cmp -s mine.zelp mine.orig
cp bass.wav bass.orig
run -i bass.wav -o ./bass.wav
check "-o equal to -i: exit 2" [ "$code" -eq 2 ]
check "-o equal to -i: the input survives" cmp -s bass.wav bass.orig
run --bogus
check "unknown option: exit 2" [ "$code" -eq 2 ]

# a file whose own rate is 7 Hz
cp bass.wav rate7.wav
patch32 rate7.wav 24 7
patch32 rate7.wav 28 14
run -i rate7.wav -o keep.wav
check "7 Hz input: exit 1" [ "$code" -eq 1 ]
check "7 Hz input: one line naming the rate" grep -q "sample rate 7 Hz is outside 8000 to 768000 Hz" err.txt
check "7 Hz input: one line" one_line
check "7 Hz input: output untouched" cmp -s keep.wav keep.orig

# a 108-byte file that claims 2 GB of samples, with memory limited to 1 GB
head -c 108 bass.wav >lying.wav
patch32 lying.wav 40 2147483000
patch32 lying.wav 4 2147483036
( ulimit -v 1000000; exec "$render" -i lying.wav -o lying-out.wav >out.txt 2>err.txt )
code=$?
check "lying header: rendered within 1 GB" [ "$code" -eq 0 ]
check "lying header: reported as truncated" grep -q "announces 1073741500 frames but holds at most 54; it is read as a truncated file" err.txt
# the 54 frames it holds and the tail (the cabinet's 4096 taps and the latency), in 8-byte frames
check "lying header: a small output" [ "$(stat -c %s lying-out.wav)" -lt 40000 ]

# non-finite input samples: counted and placed
sox -n -r 48000 -c 2 -e floating-point -b 32 nan.wav synth 0.05 sine 55 gain -6
patch32 nan.wav $((58 + 8 * 100 + 4)) 2143289344 # NaN in frame 100, right channel
patch32 nan.wav $((58 + 8 * 200)) 2139095040     # +infinity in frame 200, left
run -i nan.wav -o nan-out.wav
check "non-finite input: renders" [ "$code" -eq 0 ]
check "non-finite input: count and first place" grep -q "holds 2 samples that are not finite numbers (NaN or infinity), the first at frame 100 (0.002 s) of channel 2" err.txt

# output that common tools take without complaint
run -i bass.wav -o good.wav
check "render: exit 0" [ "$code" -eq 0 ]
soxi good.wav >soxi.txt 2>&1
check "soxi: no warning" [ "$(grep -c WARN soxi.txt)" -eq 0 ]
check "soxi: stereo 32-bit float" grep -q "Sample Encoding: 32-bit Floating Point PCM" soxi.txt
sndfile-info good.wav >info.txt 2>&1
check "sndfile-info: nothing odd" [ "$(grep -c -e '\*\*\*' -e 'Should' info.txt)" -eq 0 ]
check "sndfile-info: a fact chunk" grep -q "^fact : 4" info.txt
check "render over an existing file replaces it" sh -c "'$render' -i bass.wav -o keep.wav >/dev/null 2>&1 && ! cmp -s keep.wav keep.orig"

# a preset whose impulse response has four channels: the first two are used, and said so
sox -n -r 48000 -c 4 -b 24 quad.wav synth 0.01 sine 300 sine 500 sine 700 sine 900 gain -12
sed "s|<Text property=\"irPath\" type=\"text\"/>|<Text property=\"irPath\" type=\"text\">$PWD/quad.wav</Text>|" \
    "$presets/Deep Dub.zelp" >quad-ir.zelp
run -i bass.wav --preset quad-ir.zelp -o quad-out.wav
check "four-channel response: renders" [ "$code" -eq 0 ]
check "four-channel response: said so" grep -q "quad.wav': only the first 2 of its 4 channels are used" err.txt

# --help and --list-presets
run --help
check "--help: exit 0" [ "$code" -eq 0 ]
check "--help: 59 parameter lines" [ "$(grep -c -E '^  [a-zA-Z0-9]+ +0\.\.1, default' out.txt)" -eq 59 ]
run --list-presets
check "--list-presets: the factory presets" grep -q "Valve Growl" out.txt

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
