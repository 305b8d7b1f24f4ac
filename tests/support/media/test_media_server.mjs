// A small forwarding media server for the tests, on loopback only: Opus and one VP8 layer, no retransmission, no
// simulcast. It is ICE-lite, so it never asks a STUN server for anything.
// Usage: node test_sfu.mjs NODE_MODULES SECRET [ADDRESS]   Prints its port, then serves on ADDRESS (127.0.0.1 unless
// given) until it is ended.
import { createHmac } from "node:crypto";
import http from "node:http";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
import { gunzipSync } from "node:zlib";

const [modules, secret, host = "127.0.0.1"] = process.argv.slice(2);
const resolve = createRequire(`${modules}/`).resolve;
const load = (name) => import(pathToFileURL(resolve(name)).href);
const signal = await load("@livekit/protocol");
const rtc = await load("werift");
const { WebSocketServer } = (await load("ws")).default;

const certificate = await rtc.RTCDtlsTransport.SetupCertificate();
const members = new Set();
let serial = 1000;
const codecs = { audio: "opus/48000/2", video: "VP8/90000" };
const attribute = (sdp, name) => sdp.match(new RegExp(`^a=${name}:(.*?)\\r?$`, "m"))?.[1];

// One bundled ICE-lite and DTLS-SRTP transport. The session descriptions are written here as text.
class Link {
  version = 0;
  async open() {
    this.ice = new rtc.RTCIceTransport(new rtc.RTCIceGatherer({
      iceLite: true, useIpv4: false, useIpv6: false,
      additionalHostAddresses: [host], interfaceAddresses: { udp4: host } }));
    this.dtls = new rtc.RTCDtlsTransport({}, this.ice, certificate, [rtc.ProtectionProfileAeadAes128Gcm]);
    this.dtls.role = "server";
    await this.ice.gather();
    return this;
  }
  async start(sdp) {
    if (this.started) return;
    this.started = true;
    this.ice.setRemoteParams({ usernameFragment: attribute(sdp, "ice-ufrag"), password: attribute(sdp, "ice-pwd") });
    const fingerprint = new rtc.RTCDtlsFingerprint(...attribute(sdp, "fingerprint").split(" "));
    this.dtls.setRemoteParams(new rtc.RTCDtlsParameters([fingerprint], "client"));
    await Promise.all([this.ice.start(), this.dtls.start()]).catch((e) => console.error("link:", e.message));
  }
  describe(sections, setup) {
    const { usernameFragment, password } = this.ice.localParameters;
    const { algorithm, value } = this.dtls.localParameters.fingerprints[0];
    const lines = ["v=0", `o=- 1 ${++this.version} IN IP4 ${host}`, "s=-", "t=0 0", "a=ice-lite",
      `a=group:BUNDLE ${sections.map((s) => s.mid).join(" ")}`];
    for (const { kind, mid, pt, direction, track } of sections) {
      lines.push(`m=${kind} 9 ${pt ? `UDP/TLS/RTP/SAVPF ${pt}` : "UDP/DTLS/SCTP webrtc-datachannel"}`,
        "c=IN IP4 0.0.0.0", `a=mid:${mid}`, `a=ice-ufrag:${usernameFragment}`, `a=ice-pwd:${password}`,
        `a=fingerprint:${algorithm} ${value}`, `a=setup:${setup}`,
        `a=candidate:1 1 udp 2130706431 ${host} ${this.ice.localCandidates[0].port} typ host`);
      if (!pt) {
        lines.push("a=sctp-port:5000");
        continue;
      }
      lines.push(`a=${direction}`, "a=rtcp-mux", "a=rtcp-rsize", `a=rtpmap:${pt} ${codecs[kind]}`);
      // No congestion feedback is sent, so the encoder is told its rate; otherwise it shrinks the picture.
      if (kind === "video") {
        lines.push(`a=rtcp-fb:${pt} nack pli`, `a=fmtp:${pt} x-google-start-bitrate=1700;x-google-min-bitrate=1700`);
      }
      if (track) lines.push(`a=msid:${track.owner.info.sid}|${track.info.sid} ${track.info.sid}`, `a=ssrc:${track.ssrc} cname:sfu`);
    }
    return lines.join("\r\n") + "\r\n";
  }
  async close() {
    await this.dtls.stop();
    await this.ice.stop();
  }
}

// One participant: what it publishes, and the sections of its downlink that carry the others' tracks.
class Member {
  tracks = [];
  slots = new Map();
  constructor(socket, claims, single) {
    Object.assign(this, { socket, single, room: claims.video.room });
    this.info = { sid: `PA_${++serial}`, identity: claims.sub, state: signal.ParticipantInfo_State.ACTIVE, version: 0 };
  }
  others() { return [...members].filter((m) => m !== this && m.room === this.room); }
  describe() { return { ...this.info, tracks: this.tracks.map((t) => t.info) }; }
  send(name, value) { this.socket.send(new signal.SignalResponse({ message: { case: name, value } }).toBinary()); }
  wanted() { return this.others().flatMap((m) => m.tracks); }
  unassigned() { return this.wanted().filter((t) => ![...this.slots.values()].some((s) => s.track === t)); }
  announce(renegotiate) {
    this.info.version++;
    for (const other of this.others()) {
      other.send("update", { participants: [this.describe()] });
      if (renegotiate) other.subscribe();
    }
  }
  async join(offer) {
    this.up = await new Link().open();
    this.down = this.single ? this.up : await new Link().open();
    this.up.dtls.onRtp.subscribe((packet) => this.forward(packet));
    this.down.dtls.onRtcp.subscribe(({ feedback }) => {
      if (feedback instanceof rtc.PictureLossIndication) this.askKeyFrame(this.wanted().find((t) => t.ssrc === feedback.mediaSsrc));
    });
    members.add(this);
    this.send("join", { room: { sid: "RM_1", name: this.room }, participant: this.describe(), pingInterval: 5,
      pingTimeout: 15, otherParticipants: this.others().map((m) => m.describe()), fastPublish: true });
    this.announce(false);
    if (offer) this.answer(offer);
    else if (this.wanted().length) this.subscribe();
  }
  forward({ header, payload }) {
    const track = this.tracks.find((t) => t.source === header.ssrc);
    if (!track) return;
    for (const other of this.others()) {
      const slot = [...other.slots.values()].find((s) => s.track === track);
      if (!slot || other.down.dtls.state !== "connected") continue;
      const { marker, sequenceNumber, timestamp } = header;
      other.down.dtls.sendRtp(payload, new rtc.RtpHeader({ marker, sequenceNumber, timestamp, ssrc: track.ssrc, payloadType: slot.pt }));
    }
  }
  askKeyFrame(track) {
    if (track?.kind !== "video" || !track.source || track.owner.up.dtls.state !== "connected") return;
    const feedback = new rtc.PictureLossIndication({ senderSsrc: 1, mediaSsrc: track.source });
    track.owner.up.dtls.sendRtcp([new rtc.RtcpPayloadSpecificFeedback({ feedback })]);
  }
  sections() {
    const wanted = this.wanted();
    for (const slot of this.slots.values()) {
      if (!wanted.includes(slot.track)) Object.assign(slot, { track: undefined, direction: "inactive" });
    }
    return [...this.slots.values()];
  }
  subscribe() {
    if (this.single) {
      // Only the client may offer on one connection: it is asked for a new section for each new track.
      const count = (kind) => this.unassigned().filter((t) => t.kind === kind).length;
      return this.send("mediaSectionsRequirement", { numAudios: count("audio"), numVideos: count("video") });
    }
    if (this.offering) return void (this.again = true);
    for (const track of this.unassigned()) {
      const mid = String(this.slots.size);
      this.slots.set(mid, { kind: track.kind, mid, pt: track.kind === "audio" ? 111 : 96, direction: "sendonly", track });
    }
    if (!this.slots.size) return;
    this.offering = true;
    this.send("offer", { type: "offer", sdp: this.down.describe(this.sections(), "actpass") });
  }
  answer({ sdp, id }) {
    this.sections();
    let changed = false;
    const sections = sdp.split(/^m=/m).slice(1).map((text) => {
      const kind = text.split(" ")[0], mid = attribute(text, "mid");
      if (kind === "application") return { kind, mid };
      const pt = Number(text.match(new RegExp(`a=rtpmap:(\\d+) ${codecs[kind]}`))[1]);
      const section = { kind, mid, pt, direction: "inactive" };
      if (/^a=send(only|recv)/m.test(text)) {
        const track = this.tracks.find((t) => t.cid === attribute(text, "msid")?.split(" ")[1]);
        if (track) Object.assign(track, { mid, source: Number(attribute(text, "ssrc")?.split(" ")[0]) });
        return { ...section, direction: "recvonly" };
      }
      // A track ends when its section stops sending.
      if (this.tracks.some((t) => t.mid === mid)) {
        this.tracks = this.tracks.filter((t) => t.mid !== mid);
        changed = true;
      }
      if (!this.single || !/^a=recvonly/m.test(text)) return section;
      const track = !this.slots.has(mid) && this.unassigned().find((t) => t.kind === kind);
      if (track) this.slots.set(mid, { ...section, direction: "sendonly", track });
      return this.slots.get(mid) ?? section;
    });
    const midToTrackId = Object.fromEntries(sections.filter((s) => s.track).map((s) => [s.mid, s.track.info.sid]));
    this.up.start(sdp);
    this.send("answer", { type: "answer", id, midToTrackId, sdp: this.up.describe(sections, "passive") });
    if (changed) this.announce(true);
  }
  handle({ case: name, value }) {
    if (name === "offer") this.answer(value);
    else if (name === "answer") {
      this.down.start(value.sdp);
      this.offering = false;
      if (this.again) {
        this.again = false;
        this.subscribe();
      }
    } else if (name === "addTrack") {
      const { cid, type, source, width, height, muted } = value;
      const kind = type === signal.TrackType.AUDIO ? "audio" : "video";
      const info = { sid: `TR_${++serial}`, name: value.name, type, source, width, height, muted, mimeType: `${kind}/${codecs[kind].split("/")[0]}` };
      this.tracks.push({ owner: this, cid, kind, info, ssrc: serial });
      this.send("trackPublished", { cid, track: info });
      this.announce(true);
    } else if (name === "mute") {
      const track = this.tracks.find((t) => t.info.sid === value.sid);
      if (track) {
        track.info.muted = value.muted;
        this.announce(false);
      }
    } else if (name === "pingReq") this.send("pongResp", { lastPingTimestamp: value.timestamp, timestamp: BigInt(Date.now()) });
    else if (name === "leave") this.socket.close();
  }
  leave() {
    members.delete(this);
    this.info.state = signal.ParticipantInfo_State.DISCONNECTED;
    this.announce(true);
    for (const link of new Set([this.up, this.down])) link?.close();
  }
}

function claimsOf(request) {
  const [head, body, signature] = (request.headers.authorization ?? "").replace("Bearer ", "").split(".");
  if (!body || signature !== createHmac("sha256", secret).update(`${head}.${body}`).digest("base64url")) return undefined;
  return JSON.parse(Buffer.from(body, "base64url"));
}

const sockets = new WebSocketServer({ noServer: true });
const server = http.createServer();
server.on("request", (request, response) => response.writeHead(claimsOf(request) ? 200 : 401).end());
server.on("upgrade", (request, socket, head) => {
  const url = new URL(request.url, "http://localhost");
  const single = url.pathname.endsWith("/v1");
  const claims = claimsOf(request);
  if (!claims) return socket.end("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
  sockets.handleUpgrade(request, socket, head, (ws) => {
    let offer;
    if (single) {
      const wrapped = signal.WrappedJoinRequest.fromBinary(Buffer.from(url.searchParams.get("join_request"), "base64"));
      const bytes = wrapped.compression ? gunzipSync(wrapped.joinRequest) : wrapped.joinRequest;
      offer = signal.JoinRequest.fromBinary(bytes).publisherOffer;
    }
    const member = new Member(ws, claims, single);
    const joined = member.join(offer);
    ws.on("message", (data) => joined.then(() => member.handle(signal.SignalRequest.fromBinary(data).message)));
    ws.on("close", () => joined.then(() => member.leave()));
  });
});
server.listen(0, host, () => console.log(server.address().port));
