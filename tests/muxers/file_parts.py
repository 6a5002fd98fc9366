"""The parts of a muxed file that the models name, measured in the file
itself: AVI's chunk headers and pad bytes, Matroska's block headers (with
their lace headers), MP4's stsz and sdtp boxes. Bytes by part name."""
import struct


def avi_parts(d):
    parts = {'chunk_headers': 0, 'padding': 0}

    def walk(i, end):
        while i + 8 <= end:
            tag, size = d[i:i + 4], struct.unpack('<I', d[i + 4:i + 8])[0]
            if tag in (b'RIFF', b'LIST'):
                walk(i + 12, min(end, i + 8 + size))
            elif tag[2:] in (b'dc', b'wb') and tag[:2].isdigit():
                parts['chunk_headers'] += 8
                parts['padding'] += size & 1
            i += 8 + size + (size & 1)
    walk(0, len(d))
    return parts


def _vint(d, i, marker):
    first, width, mask = d[i], 1, 0x80
    while not first & mask:
        mask >>= 1
        width += 1
    value = first if marker else first & (mask - 1)
    for k in range(1, width):
        value = (value << 8) | d[i + k]
    return value, width


def _elements(d, i, end):
    while i < end:
        eid, w1 = _vint(d, i, True)
        size, w2 = _vint(d, i + w1, False)
        start = i + w1 + w2
        if size == (1 << (7 * w2)) - 1:  # unknown size: to the end of the parent
            size = end - start
        yield eid, start, size, w1 + w2
        i = start + size


SEGMENT, CLUSTER, BLOCK_GROUP, SIMPLE_BLOCK, BLOCK = 0x18538067, 0x1F43B675, 0xA0, 0xA3, 0xA1
XIPH, FIXED, EBML = 1, 2, 3


def _lace_header(d, p):
    """The bytes of the lace header at p (frame count and sizes) by lacing."""
    flags = d[p]
    lacing = (flags >> 1) & 3
    if not lacing:
        return 0
    count, q = d[p + 1] + 1, p + 2
    if lacing == XIPH:
        for _ in range(count - 1):
            while d[q] == 255:
                q += 1
            q += 1
    elif lacing == EBML:
        for _ in range(count - 1):
            q += _vint(d, q, False)[1]
    return q - (p + 1)


def mkv_parts(d):
    """'blocks': every SimpleBlock's or Block's ID and size, its track number,
    timecode and flags, and its lace header."""
    blocks = 0
    for eid, s, n, _ in _elements(d, 0, len(d)):
        if eid != SEGMENT:
            continue
        for cid, cs, cn, _ in _elements(d, s, s + n):
            if cid != CLUSTER:
                continue
            for bid, bs, bn, bh in _elements(d, cs, cs + cn):
                found = [(bs, bh)] if bid == SIMPLE_BLOCK else []
                if bid == BLOCK_GROUP:
                    found = [(gs, gh) for gid, gs, _, gh in _elements(d, bs, bs + bn)
                             if gid == BLOCK]
                for start, header in found:
                    track_width = _vint(d, start, False)[1]
                    flags = start + track_width + 2
                    blocks += header + track_width + 3 + _lace_header(d, flags)
    return {'blocks': blocks}


def mp4_parts(d):
    parts = {'stsz': 0, 'sdtp': 0}

    def walk(i, end):
        while i + 8 <= end:
            size, kind = struct.unpack('>I4s', d[i:i + 8])
            if size == 1:
                size = struct.unpack('>Q', d[i + 8:i + 16])[0]
            if size < 8:
                return
            if kind in (b'moov', b'trak', b'mdia', b'minf', b'stbl'):
                walk(i + 8, i + size)
            elif kind in (b'stsz', b'sdtp'):
                parts[kind.decode()] += size
            i += size
    walk(0, len(d))
    return parts


def measure(muxer, d):
    """d: the file's bytes (or a map of them)."""
    return {'avi': avi_parts, 'mkv': mkv_parts, 'mkvmerge': mkv_parts, 'mp4': mp4_parts,
            'webm': mkv_parts}[muxer](d)
