#pragma once
// Horizontal alignment of text within its bounds, shared by labels, edits and buttons.

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
