#pragma once

namespace vorlu::toolkit {

// The type faces the windows name ("MS Sans Serif", "Arial", "Tahoma", "Bookman Old Style"),
// with what stands in for each where it is not installed. Installed once; later calls do nothing.
void installFontSubstitutes();

} // namespace vorlu::toolkit
