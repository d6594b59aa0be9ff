#pragma once
// The demo game's pictures, sound effects and music, made from nothing but arithmetic,
// so the same build writes the same bytes every time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bmp_decoder.h"

namespace tv::demo {

// An 8-bit picture of w x h filled by shade(x, y) -> palette index, with the demo's
// palette (index 0 the transparent green).
gfx::cBmpImage IndexedPicture(int w, int h, uint8_t (*shade)(int x, int y));
// A 24-bit picture filled by colour(x, y) -> 0xRRGGBB.
gfx::cBmpImage TruePicture(int w, int h, uint32_t (*colour)(int x, int y));

// A mono 8-bit 22050 Hz RIFF WAVE of a tone sweeping from hzFrom to hzTo over the given
// milliseconds (square wave, fading out), or of noise when noise is set.
std::vector<uint8_t> SynthWave(int milliseconds, double hzFrom, double hzTo, bool noise);

// A format-0 Standard MIDI file playing the notes (MIDI note numbers, 0 a rest) one
// after another, each beat long, at the tempo given in beats per minute.
std::vector<uint8_t> MidiTune(const std::vector<int>& notes, int bpm, int program);

// The notes rendered as soft sine tones (mono, 22050 Hz) and encoded as Ogg Vorbis
// with a fixed stream serial; empty when the encoder fails.
std::vector<uint8_t> OggTune(const std::vector<int>& notes, int bpm);

} // namespace tv::demo
