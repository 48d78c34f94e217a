// Makes QLocale() a given locale for one test and puts the earlier one back, so a test that checks
// a text in one language passes on a machine set to any other.
#pragma once

#include <QLocale>

namespace rythmora::testsupport {

class DefaultLocale {
  public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous_); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

  private:
    QLocale previous_;
};

} // namespace rythmora::testsupport
