// Pointing an object's velocity at a target, shared by the shots, the charas and the formations.
#pragma once

class GameObject;

// Speed v toward t (a negative speed moves away on that line, or, without noFlee, flees on a
// diagonal); lead adds the camera's own scrolling; screen mode aims on screen coordinates and gives 1
// (taking the target's facing) once within 3 pixels.
int AimAt(GameObject& o, GameObject& t, double v, int lead, int noFlee, int screen);
// Horizontal speed v toward t's hit-box centre (facing that way).
void AimAtX(GameObject& o, const GameObject& t, double v);
