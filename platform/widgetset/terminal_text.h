// What the terminal widgetset prints, as text: gauge bars, the lines of a progress form, framed
// boxes. Everything here is UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/widgetset/screen.h"

namespace scribpak::terminal {

// Columns that the text takes on a terminal: East Asian wide and fullwidth characters take two.
int DisplayWidth(std::string_view utf8);

// The controls of the snapshot that are shown: visible, and so are all their parents.
std::vector<const ScreenControl*> ShowingControls(const ScreenForm& form);

// "record 3 of 10" for the record gauge jd, "field 2 of 4" for the field gauge jd2, "3 of 10" for
// another gauge; without " of N" when the gauge's maximum is below 0 (a total not known).
std::string GaugeCount(const ScreenControl& gauge);
// "[#########.....................]  30%  record 3 of 10", then suffix; only the count (and
// suffix) when the total is not known. With a width, the bar takes the columns that the rest
// leaves of it (at least 10, the suffix dropped first when they are too few); without one (0),
// it is 30 wide.
std::string GaugeLine(const ScreenControl& gauge, int width = 0, const std::string& suffix = "");
// "record 3 of 10  30%", the line of a log.
std::string GaugeLogLine(const ScreenControl& gauge);

// The text cut to at most width columns (no cut when width is 0).
std::string Fitted(const std::string& utf8, int width);

// "152/s  ETA 0:04", as pv and tqdm show a rate: per second, and the time left when left (the
// records still to come) is not negative.
std::string RateText(double perSecond, long left);

// A modeless form as lines, each fitted to width (0: as long as they come): the caption
// (followed by hint when it is not empty), then a bar for each gauge shown, the first one
// followed by firstSuffix.
std::vector<std::string> ProgressLines(const ScreenForm& form, const std::string& hint, int width = 0,
                                       const std::string& firstSuffix = "");
// The first gauge shown, the one that a log follows; nullptr when the form shows none.
const ScreenControl* FirstGauge(const ScreenForm& form);

// A modal form: its caption in a frame, then its panel and label captions framed below.
std::string FramedForm(const ScreenForm& form);

// Text of a message in UTF-8 with each CR (or CR LF) that separates its lines made a newline.
std::string MessageText(const AnsiString& text);

}  // namespace scribpak::terminal
