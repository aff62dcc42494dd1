"""The pen-down lines of a plot file, for the session checks that read drawn curves."""
import re


def pen_lines(text):
    """The pen-down lines of the file as point lists, each starting at its pen-up point;
    label texts are left out, as their characters are not coordinates."""
    lines = []
    drawn = re.sub(r"LB[^\x03]*\x03", "", text.replace("\r\n", ""))
    for mnemonic, args in re.findall(r"([A-Z]{2})([^A-Z;]*)", drawn):
        numbers = [float(v) for v in args.split(",") if v.strip()]
        points = list(zip(numbers[0::2], numbers[1::2]))
        if mnemonic == "PU" and points:
            lines.append([points[-1]])
        elif mnemonic == "PD" and lines:
            lines[-1].extend(points)
    return [line for line in lines if len(line) > 1]
