"""Prints, for each saved lens file named, its title, the aperture row that fixes the beam
(EBR or NAO) and the last surface: what a value typed into the sheet's first cursor cell
changed, and which lens the file holds."""
import sys

for name in sys.argv[1:]:
    with open(name, encoding="utf-8", errors="replace") as f:
        rows = [r.strip() for r in f]
    title = next((r.split('"')[1] for r in rows if r.startswith("LEN NEW")), "?")
    aperture = next((r for r in rows if r.split()[:1] in (["EBR"], ["NAO"])), "none")
    end = next((r for r in rows if r.startswith("END")), "END ?")
    print(f"{name}: {title}, {' '.join(aperture.split())}, {' '.join(end.split())}")
