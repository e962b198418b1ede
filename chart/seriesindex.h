#pragma once
// Drawing index of one series (filled in by the renderer).

class SeriesIndex {};
