# Reads the fonts file the program wrote in the private folder, record by record: a role
# of 32 bytes, then the font (five little-endian 32-bit integers, eight bytes, a face name
# of 32 bytes).
import struct

data = open("private/bin/fonts.bin", "rb").read()
print("fonts.bin: %d bytes" % len(data))
for at in range(0, len(data) - 91, 92):
    role = data[at:at + 32].split(b"\0")[0].decode()
    height, width, escapement, orientation, weight = struct.unpack_from("<5i", data, at + 32)
    flags = data[at + 52:at + 60]
    face = data[at + 60:at + 92].split(b"\0")[0].decode()
    print("%s: height %d width %d escapement %d orientation %d weight %d" % (role, height, width, escapement, orientation, weight))
    print("  italic %d underline %d strike-out %d charset %d precision %d %d quality %d pitch-family 0x%02x face '%s'" %
          (tuple(flags) + (face,)))
