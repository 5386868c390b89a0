// Shaded solid shapes for sprite art: light falls from the upper left.
#pragma once

#include "tools/picture.h"

// Vertical cylinder from top to bottom with an elliptic top cap.
void ShadedCylinder(TPicture& p, float cx, float top, float bottom, float r, TRgb c);
void ShadedBall(TPicture& p, float cx, float cy, float r, TRgb c);
// Box seen slightly from above: front face w x h at (x, y), top face of depth d.
void ShadedBox(TPicture& p, int x, int y, int w, int h, int d, TRgb c);
// Horizontal tube (for barrels of weapons) from x0 to x1 centred on cy.
void ShadedTube(TPicture& p, float x0, float x1, float cy, float r, TRgb c);
// Soft additive glow around a point.
void Glow(TPicture& p, float cx, float cy, float r, TRgb c, float strength, TRgb key);
// Side view of weapon 0..7 (knife .. teslagun) in a box of about 48x16 units
// at (x, y), scaled.
void DrawWeaponSide(TPicture& p, int weapon, float x, float y, float scale);
