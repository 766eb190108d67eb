#pragma once

#include <QByteArrayView>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

// Every reader of untrusted bytes behind one entry that takes any bytes. libFuzzer drives
// each entry with new inputs (libfuzzer/FuzzerEntry.cpp, the `fuzz` preset); the corpus
// test replays every file of Tests/fuzz/corpus/<name>/ in the ordinary test run. An entry
// returns for every input: a crash, a hang, a sanitizer report or a broken promise
// (require) is a finding.
namespace tovi::fuzz {

using Entry = void (*)(QByteArrayView bytes);

struct Harness {
  std::string_view name;
  Entry entry;
};

// A picture as the program loads one (files, the clipboard, the history).
void image(QByteArrayView bytes);
void binaryPropertyList(QByteArrayView bytes);
void xmlPropertyList(QByteArrayView bytes);
// The bytes as a settings suite's file, opened, read through the preferences and written.
void defaultsStore(QByteArrayView bytes);
// The bytes as the JSON data of every structured setting, each through its decoder.
void settingJson(QByteArrayView bytes);
// The bytes as one stored key combination.
void keyCombo(QByteArrayView bytes);
// The bytes as the backup of the system's screenshot shortcuts.
void shortcutsBackup(QByteArrayView bytes);
// The bytes as SQL that another program ran on the history's database, which the history
// then reads, searches, purges and empties.
void history(QByteArrayView bytes);

// The bytes as a recording's movie file, which the recorder, the history and the result
// window read: its facts, its poster and a trim of it.
void video(QByteArrayView bytes);
// The same file made into a GIF and a small copy (slower: each encodes).
void videoConversion(QByteArrayView bytes);
// The bytes as a GIF file, read back for its frames, length and size.
void gif(QByteArrayView bytes);
// The bytes as a capture's thumbnail file in the history.
void historyThumbnail(QByteArrayView bytes);

// Every harness, named as its corpus folder.
std::span<const Harness> harnesses();

// Ends the process, saying what, when a reader broke a promise it makes for any input.
inline void require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

}  // namespace tovi::fuzz
