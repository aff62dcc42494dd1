"""Makes damaged copies of whole.len, a lens file the session saved with conditions after
its lens and both blocks, as a full disk, a bad copy or a hand edit leave them: cut before
the VAR block, inside it, before the OPE block and inside an operand row; with a surface,
a radius or a note added after its END row; and, from a file of three surfaces, cut inside
a radius, cut inside its header, and with a NXT row after its END row."""
import os
import time

# The program saves both files just before this script starts: wait for the second one.
for _ in range(200):
    if os.path.exists("pair.len") and open("pair.len").read().endswith("END  3\n"):
        break
    time.sleep(0.05)
with open("whole.len") as f:
    whole = f.read()
with open("pair.len") as f:
    pair = f.read()
copies = {
    "before_var.len": whole[: whole.index("VAR NEW")],
    "in_var.len": whole[: whole.index("END", whole.index("VAR NEW"))],
    "before_ope.len": whole[: whole.index("OPE NEW")],
    "in_operand_row.len": whole[: whole.index('"EFL"') + 3],
    "extra_surface.len": whole + "NXT\nRD 5.0\n",
    "extra_radius.len": whole + "RD 5.0\n",
    "extra_note.len": whole + 'NOT "after"\n',
    "pair_cut_in_radius.len": pair[: pair.index("RD   -4242.07") + len("RD   -4242")],
    "pair_cut_in_header.len": pair[: pair.index("\n") - 8],
    "pair_extra_nxt.len": pair + "NXT\n",
}
for name, text in copies.items():
    with open(name, "w") as f:
        f.write(text)
