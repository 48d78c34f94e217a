// The settings file's format: the INI text QSettings' IniFormat reads and writes, without its
// decoding of typed values. IniFormat turns "@Variant(…)" (and "@DateTime(…)") back into a
// QVariant through QDataStream, which believes the lengths the text claims: a settings file of a
// few hundred bytes could make the program ask for gigabytes. Every value the store keeps is text,
// a number, a flag or bytes, so those are what this format reads; any other typed value is left
// out, with a line in the log.
#pragma once

#include <QSettings>

namespace rythmora {

// Registered with QSettings on first use; its files end in ".conf", as NativeFormat's do.
QSettings::Format iniTextSettingsFormat();

} // namespace rythmora
