"""The parts of a muxed file that the models name, measured in the file
itself, bytes by part name: AVI's chunk headers, pad bytes, idx1 entries and
OpenDML indexes; Matroska's block headers (with their lace headers), the
clusters' own elements, the Cues, the Attachments around the files' data and
the Chapters; MP4's sample tables (sdtp among them) and chapters; the
subtitles' payload (their blocks' frames, their mov_text samples). What no
part names is the headers' part, the rest of the overhead (muxer_check.py)."""
import struct


def avi_parts(d):
    """idx1: its entries; opendml: the ix## chunks, and each RIFF AVIX with
    its movi list's header."""
    parts = {'chunk_headers': 0, 'padding': 0, 'idx1': 0, 'opendml': 0}

    def walk(i, end):
        while i + 8 <= end:
            tag, size = d[i:i + 4], struct.unpack('<I', d[i + 4:i + 8])[0]
            if tag in (b'RIFF', b'LIST'):
                if d[i + 8:i + 12] == b'AVIX':
                    parts['opendml'] += 24
                walk(i + 12, min(end, i + 8 + size))
            elif tag[2:] in (b'dc', b'wb') and tag[:2].isdigit():
                parts['chunk_headers'] += 8
                parts['padding'] += size & 1
            elif tag == b'idx1':
                parts['idx1'] += size
            elif tag[:2] == b'ix' and tag[2:].isdigit():
                parts['opendml'] += 8 + size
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
CUES, ATTACHMENTS, ATTACHED_FILE, FILE_DATA = 0x1C53BB6B, 0x1941A469, 0x61A7, 0x465C
CHAPTERS, VOID = 0x1043A770, 0xEC
TRACKS, TRACK_ENTRY, TRACK_NUMBER, TRACK_TYPE, SUBTITLE_TRACK = 0x1654AE6B, 0xAE, 0xD7, 0x83, 0x11


def _uint(d, s, n):
    return int.from_bytes(d[s:s + n], 'big')


def _subtitle_tracks(d, s, n):
    tracks = set()
    for tid, ts, tn, _ in _elements(d, s, s + n):
        if tid != TRACKS:
            continue
        for eid, es, en, _ in _elements(d, ts, ts + tn):
            if eid != TRACK_ENTRY:
                continue  # ffmpeg's CRC-32 element holds no elements
            fields = {fid: _uint(d, fs, fn) for fid, fs, fn, _ in _elements(d, es, es + en)
                      if fid in (TRACK_NUMBER, TRACK_TYPE)}
            if fields.get(TRACK_TYPE) == SUBTITLE_TRACK:
                tracks.add(fields.get(TRACK_NUMBER))
    return tracks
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
    timecode and flags, and its lace header; 'clusters': each Cluster's ID
    and size and its elements but its blocks (a BlockGroup around its Block
    is the track's); 'cues': the Cues; 'attachments': the Attachments but
    the files' data; 'chapters': the Chapters, and the Void that mkvmerge
    writes right after them; 'subtitles', with subtitle tracks: their blocks'
    frames."""
    blocks = clusters = cues = attachments = chapters = subtitles = 0
    subtitle_tracks = set()
    for eid, s, n, _ in _elements(d, 0, len(d)):
        if eid != SEGMENT:
            continue
        subtitle_tracks = _subtitle_tracks(d, s, n)
        previous = None
        for cid, cs, cn, ch in _elements(d, s, s + n):
            if cid == CUES:
                cues += ch + cn
            elif cid == ATTACHMENTS:
                attachments += ch + cn - sum(
                    fn for aid, a, an, _ in _elements(d, cs, cs + cn) if aid == ATTACHED_FILE
                    for fid, _, fn, _ in _elements(d, a, a + an) if fid == FILE_DATA)
            elif cid == CHAPTERS or (cid == VOID and previous == CHAPTERS):
                chapters += ch + cn
            previous = cid
            if cid != CLUSTER:
                continue
            clusters += ch
            for bid, bs, bn, bh in _elements(d, cs, cs + cn):
                if bid not in (SIMPLE_BLOCK, BLOCK_GROUP):
                    clusters += bh + bn
                found = [(bs, bh, bn)] if bid == SIMPLE_BLOCK else []
                if bid == BLOCK_GROUP:
                    found = [(gs, gh, gn) for gid, gs, gn, gh in _elements(d, bs, bs + bn)
                             if gid == BLOCK]
                    # A subtitle's group: its own ID and size, and its BlockDuration.
                    if found and _vint(d, found[0][0], False)[0] in subtitle_tracks:
                        blocks += bh + sum(gh + gn for gid, _, gn, gh in _elements(d, bs, bs + bn)
                                           if gid != BLOCK)
                for start, header, size in found:
                    track, track_width = _vint(d, start, False)
                    flags = start + track_width + 2
                    around = header + track_width + 3 + _lace_header(d, flags)
                    blocks += around
                    if track in subtitle_tracks:
                        subtitles += header + size - around
    parts = {'blocks': blocks, 'clusters': clusters, 'cues': cues, 'attachments': attachments,
             'chapters': chapters}
    if subtitle_tracks:
        parts['subtitles'] = subtitles
    return parts


MP4_TABLES = {b'stts': 'stts', b'stsz': 'stsz', b'stco': 'chunks', b'co64': 'chunks',
              b'stsc': 'chunks', b'stss': 'stss', b'ctts': 'ctts', b'sdtp': 'sdtp'}


def _boxes(d, i, end):
    while i + 8 <= end:
        size, kind = struct.unpack('>I4s', d[i:i + 8])
        if size == 1:
            size = struct.unpack('>Q', d[i + 8:i + 16])[0]
        if size < 8:
            return
        yield kind, i, size
        i += size


def _text_sample_bytes(d, trak, end):
    """The bytes of a text track's samples, from its stsz."""
    for kind, i, size in _boxes(d, trak, end):
        if kind in (b'mdia', b'minf', b'stbl'):
            return _text_sample_bytes(d, i + 8, i + size)
        if kind == b'stsz':
            one, count = struct.unpack('>II', d[i + 12:i + 20])
            if one:
                return one * count
            return sum(struct.unpack(f'>{count}I', d[i + 20:i + 20 + 4 * count]))
    return 0


def _handler(d, trak, end):
    """A track's handler type: b'text' for ffmpeg's chapters, b'sbtl' for
    mov_text subtitles."""
    for kind, i, size in _boxes(d, trak, end):
        if kind == b'mdia':
            return _handler(d, i + 8, i + size)
        if kind == b'hdlr':
            return d[i + 16:i + 20]
    return None


def mp4_parts(d):
    """Each sample table of the tracks (stco, co64 and stsc as 'chunks');
    'chapters': ffmpeg's chapter track with its samples, the tref boxes
    naming it and the chpl box; 'subtitles', with mov_text tracks: their
    samples."""
    parts = {name: 0 for name in MP4_TABLES.values()}
    parts['chapters'] = 0

    def walk(i, end):
        for kind, at, size in _boxes(d, i, end):
            handler = _handler(d, at + 8, at + size) if kind == b'trak' else None
            if handler == b'text':
                parts['chapters'] += size + _text_sample_bytes(d, at + 8, at + size)
                continue
            if handler == b'sbtl':
                parts['subtitles'] = (parts.get('subtitles', 0) +
                                      _text_sample_bytes(d, at + 8, at + size))
            if kind in (b'tref', b'chpl'):
                parts['chapters'] += size
            elif kind in (b'moov', b'trak', b'mdia', b'minf', b'stbl', b'udta'):
                walk(at + 8, at + size)
            elif kind in MP4_TABLES:
                parts[MP4_TABLES[kind]] += size
    walk(0, len(d))
    return parts


TS_PACKET = 188
NULL_PID, PAT_PID = 0x1FFF, 0
# The stream types of the PMT whose PES payload the parts look into: H.264
# and HEVC (Annex B), AAC with ADTS, PGS, private data (Opus; M2TS's AAC).
H264, HEVC, ADTS_AAC, PGS = 0x1B, 0x24, 0x0F, 0x90
PRIVATE_DATA = 0x06
# NAL unit types the muxer adds to a stream copied from MP4: H.264's SPS, PPS
# and access unit delimiter; HEVC's VPS, SPS, PPS, delimiter, and the SEI of
# its codec header (a prefix SEI right after the PPS).
ADDED_NALS = {H264: {7, 8, 9}, HEVC: {32, 33, 34, 35}}
HEVC_PPS, HEVC_PREFIX_SEI = 34, 39
MP4_NAL_LENGTH = 4


def _section(packet, start):
    """The PSI section of a packet that starts one (after its pointer field)."""
    return packet[start + 1 + packet[start]:]


def _pmt_streams(section):
    """PID: stream type, from a PMT section."""
    end = 3 + (((section[1] & 0x0F) << 8) | section[2]) - 4
    i = 12 + (((section[10] & 0x0F) << 8) | section[11])
    streams = {}
    while i + 5 <= end:
        pid = ((section[i + 1] & 0x1F) << 8) | section[i + 2]
        streams[pid] = section[i]
        i += 5 + (((section[i + 3] & 0x0F) << 8) | section[i + 4])
    return streams


def _annexb_added(es, stream_type):
    """The bytes the muxer's Annex B adds to a stream copied from MP4: each
    added NAL unit with its start code, and each other start code less the
    4-byte length it replaces."""
    added, starts, previous = 0, [], None
    i = es.find(b'\x00\x00\x01')
    while i >= 0:
        starts.append(i)
        i = es.find(b'\x00\x00\x01', i + 3)
    for k, at in enumerate(starts):
        code = 4 if at > 0 and es[at - 1] == 0 else 3
        end = starts[k + 1] - (1 if k + 1 < len(starts) and es[starts[k + 1] - 1] == 0 else 0) \
            if k + 1 < len(starts) else len(es)
        kind = es[at + 3] & 0x1F if stream_type == H264 else (es[at + 3] >> 1) & 0x3F
        if kind in ADDED_NALS[stream_type] or (stream_type == HEVC and kind == HEVC_PREFIX_SEI
                                               and previous == HEVC_PPS):
            added += code + end - (at + 3)
        else:
            added += code - MP4_NAL_LENGTH
        previous = kind
    return added


def _opus_headers(es):
    """The bytes of the control headers of an Opus stream: the prefix, the
    size in bytes of 255 and one of the rest, the trims and extension."""
    i = total = 0
    while i + 3 <= len(es) and es[i] == 0x7F and es[i + 1] & 0xE0 == 0xE0:
        flags, start = es[i + 1], i
        i += 2
        size = 0
        while es[i] == 0xFF:
            size += 255
            i += 1
        size += es[i]
        i += 1 + (2 if flags & 0x10 else 0) + (2 if flags & 0x08 else 0)
        if flags & 0x04:
            i += 1 + es[i]
        total += i - start
        i += size
    return total


def _frame_headers(es):
    """The bytes of the ADTS headers of an AAC stream (7, or 9 with a CRC),
    or of the control headers of an Opus stream."""
    if es[:1] == b'\x7f':
        return _opus_headers(es)
    i = total = 0
    while i + 7 <= len(es) and es[i] == 0xFF and es[i + 1] & 0xF0 == 0xF0:
        length = ((es[i + 3] & 3) << 11) | (es[i + 4] << 3) | (es[i + 5] >> 5)
        if length < 7:
            break
        total += 7 if es[i + 1] & 1 else 9
        i += length
    return total


def ts_parts(d, extra):
    """A transport stream of packets of 188 bytes, each after an extra header
    of this many bytes (M2TS: 4). 'tables': the PAT, PMT and SDT packets;
    'packet_headers': each other packet's 4 header bytes and every packet's
    extra header; 'pcr': each PCR's 6 bytes; 'adaptation': the length and
    flags of each adaptation field that carries a flag (a PCR, a random
    access point); 'stuffing': the rest of the adaptation fields;
    'pes_headers': each PES header; 'padding': the null packets; 'annexb':
    what the video's Annex B adds to its frames; 'frame_headers': AAC's ADTS
    headers and Opus's control headers;
    'subtitles', with PGS: its PES payload."""
    parts = {name: 0 for name in ('tables', 'packet_headers', 'pcr', 'adaptation', 'stuffing',
                                  'pes_headers', 'annexb', 'frame_headers')}
    if extra:
        parts['padding'] = 0
    size = extra + TS_PACKET
    pmt_pids, streams, payloads = set(), {}, {}
    for at in range(0, len(d) - size + 1, size):
        p = d[at + extra:at + size]
        pid = ((p[1] & 0x1F) << 8) | p[2]
        if pid == NULL_PID:
            parts['padding'] += size
            continue
        parts['packet_headers'] += extra
        start = p[1] & 0x40
        if pid == PAT_PID or pid in pmt_pids or pid not in streams:
            parts['tables'] += TS_PACKET
            if pid == PAT_PID and start:
                s = _section(p, 4)
                n = ((s[1] & 0x0F) << 8 | s[2]) - 9
                for k in range(8, 8 + n, 4):
                    if (s[k] << 8 | s[k + 1]) != 0:
                        pmt_pids.add(((s[k + 2] & 0x1F) << 8) | s[k + 3])
            elif pid in pmt_pids and start:
                streams.update(_pmt_streams(_section(p, 4)))
            continue
        parts['packet_headers'] += 4
        i = 4
        if p[3] & 0x20:
            length = p[4]
            flags = p[5] if length else 0
            if flags & 0x50:
                parts['adaptation'] += 2
                if flags & 0x10:
                    parts['pcr'] += 6
                parts['stuffing'] += length + 1 - 2 - (6 if flags & 0x10 else 0)
            else:
                parts['stuffing'] += length + 1
            i += 1 + length
        if not p[3] & 0x10:
            continue
        if start:
            header = 9 + p[i + 8]
            parts['pes_headers'] += header
            i += header
        payloads.setdefault(pid, bytearray()).extend(p[i:])
    for pid, es in payloads.items():
        kind = streams.get(pid)
        if kind in ADDED_NALS:
            parts['annexb'] += _annexb_added(bytes(es), kind)
        elif kind in (ADTS_AAC, PRIVATE_DATA):
            parts['frame_headers'] += _frame_headers(es)
        elif kind == PGS:
            parts['subtitles'] = parts.get('subtitles', 0) + len(es)
    return parts


def measure(muxer, d):
    """d: the file's bytes (or a map of them)."""
    return {'avi': avi_parts, 'mkv': mkv_parts, 'mkvmerge': mkv_parts, 'mp4': mp4_parts,
            'webm': mkv_parts, 'ts': lambda d: ts_parts(d, 0),
            'm2ts': lambda d: ts_parts(d, 4)}[muxer](d)
