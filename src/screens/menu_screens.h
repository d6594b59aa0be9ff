#pragma once
// The factories of the five menu screens for the scene manager (types 0, 1, 2, 3, 5).
namespace tv {

void RegisterMenuScreens();

} // namespace tv
