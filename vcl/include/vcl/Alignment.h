#pragma once
// Horizontal alignment of text within its bounds, shared by labels, edits and buttons.
#include "vcl/Classes.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
extern const TEnumNames AlignmentNames;
