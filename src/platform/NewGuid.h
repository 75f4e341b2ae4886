#pragma once
#include <string>

// A new random (version 4) GUID as its 36-character dashed text in upper case.
std::string NewGuidText();
