// Reads a video chosen on the page, in a worker of its own that the page
// starts only then, so that neither this nor the demuxing library it imports
// is part of the page's first load.
import * as mb from './mediabunny.js';

// ffmpeg's names of the codecs, as ondrel-cli --source lists them, where the
// demuxing library names them otherwise.
const CODECS = {avc: 'h264', 'pcm-s16': 'pcm_s16le', 'pcm-s16be': 'pcm_s16be', 'pcm-s24': 'pcm_s24le',
                'pcm-s32': 'pcm_s32le', 'pcm-f32': 'pcm_f32le', 'pcm-u8': 'pcm_u8', ulaw: 'pcm_mulaw', alaw: 'pcm_alaw'};
const gcd = (a, b) => b ? gcd(b, a % b) : a;

// A video file's streams with their packets and bytes, as a stream copy
// takes them: from the index where the file has one, else by reading every
// packet's header (never its data). Its frame rate is its frames over their
// span, as a fraction of the track's ticks; its length is its frames. The
// library reads MP4, MOV, Matroska, WebM and MPEG-TS; its tracks are the
// video and audio ones. Each stream with its packets' sizes and its codec
// header, which a copy's muxer lays out, and their moments in the track's
// ticks.
async function readVideo(file) {
  const input = new mb.Input({source: new mb.BlobSource(file), formats: mb.ALL_FORMATS});
  let format;
  try {
    format = await input.getFormat();
  } catch {
    return {refused: true};
  }
  const tracks = await input.getTracks(), streams = [], mp4 = format instanceof mb.IsobmffInputFormat;
  for (const track of tracks) {
    let packets = 0, bytes = 0, first = Infinity, end = -Infinity, adtsBytes = 0;
    const sizes = [], ticks = [], adts = format instanceof mb.MpegTsInputFormat && track.codec === 'aac';
    for await (const p of new mb.EncodedPacketSink(track).packets(undefined, undefined, {metadataOnly: !adts})) {
      // An ADTS header: 7 bytes, 9 with its CRC (protection_absent 0).
      if (adts) adtsBytes += p.data[1] & 1 ? 7 : 9;
      packets++;
      bytes += p.byteLength;
      sizes.push(p.byteLength);
      ticks.push(Math.round(p.timestamp * track.timeResolution));
      first = Math.min(first, p.timestamp);
      end = Math.max(end, p.timestamp + p.duration);
    }
    // MP4 stores a language for every track, 'und' where none is named;
    // ffmpeg names none for the others' 'und'.
    const language = track.languageCode === 'und' && !mp4 ? '' : track.languageCode;
    // An MP4 track lasts as its edit list says, from 0: the encoder's priming
    // samples before 0 are not part of it.
    const seconds = packets ? end - (mp4 ? Math.max(first, 0) : first) : 0;
    const stream = {kind: track.type, codec: CODECS[track.codec] ?? track.codec ?? '', packets, bytes, language,
                    seconds, sizes, ticks, ticksPerSecond: track.timeResolution, adtsBytes,
                    header: (await track.getDecoderConfig().catch(() => null))?.description?.byteLength ?? 0};
    if (track.isVideoTrack()) {
      const ticks = Math.round(stream.seconds * track.timeResolution), frames = packets * track.timeResolution;
      const d = ticks > 0 && Number.isSafeInteger(frames) ? gcd(frames, ticks) : 0;
      Object.assign(stream, {width: track.codedWidth, height: track.codedHeight, fps: d ? `${frames / d}/${ticks / d}` : ''});
    }
    if (track.isAudioTrack()) stream.sampleRate = track.sampleRate;
    streams.push(stream);
  }
  return {format: format.name, seconds: await input.computeDuration(), streams};
}

onmessage = async e => {
  postMessage({video: await readVideo(e.data).catch(error => ({failed: String(error.message ?? error)}))});
};
