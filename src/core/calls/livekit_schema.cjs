// Writes the part of the media core's request schema that the client speaks, as one .proto file on standard output.
// It reads the schema that the core's package describes in JavaScript; the native library itself is never loaded.
// Usage: node livekit_schema.cjs NODE_MODULES
const path = require("path");
const modules = process.argv[2];
const schema = require(path.join(modules, "@livekit/rtc-ffi-bindings/proto/ffi_pb.js"));

const scalarNames = { 1: "double", 2: "float", 3: "int64", 4: "uint64", 5: "int32", 6: "fixed64", 7: "fixed32",
  8: "bool", 9: "string", 12: "bytes", 13: "uint32", 15: "sfixed32", 16: "sfixed64", 17: "sint32", 18: "sint64" };

// The envelopes list every request, reply and event of the core; only the ones used here are kept, which keeps the
// generated code small and quick to build.
const kept = new Set(`connect disconnect ready_for_room_event publish_track unpublish_track local_track_mute
  create_video_track create_audio_track new_video_source new_audio_source capture_video_frame capture_audio_frame
  new_video_stream new_audio_stream new_platform_audio
  room_event video_stream_event audio_stream_event logs panic
  participant_connected participant_disconnected local_track_published local_track_unpublished track_published
  track_unpublished track_subscribed track_unsubscribed track_muted track_unmuted connection_state_changed
  disconnected reconnecting reconnected`.split(/\s+/));
const envelopes = new Set(["FfiRequest", "FfiResponse", "FfiEvent", "RoomEvent"]);

const pending = [schema.FfiRequest, schema.FfiResponse, schema.FfiEvent];
const seen = new Set(pending);
const flatName = (type) => type.typeName.replace(/^livekit\.proto\./, "").replaceAll(".", "_");
const typeName = (field) => {
  if (field.kind === "scalar") return scalarNames[field.T];
  if (!seen.has(field.T)) {
    seen.add(field.T);
    pending.push(field.T);
  }
  return flatName(field.T);
};
const fieldLine = (field) => `${typeName(field)} ${field.name} = ${field.no};`;

const lines = ['syntax = "proto2";', "package livekit.proto;", "option optimize_for = LITE_RUNTIME;"];
for (let i = 0; i < pending.length; ++i) {
  const type = pending[i];
  const name = flatName(type);
  if (type.values) {
    // Value names repeat between enums in one package, so each is prefixed with its enum's name.
    lines.push(`enum ${name} {`, ...type.values.map((value) => `  ${name}_${value.name} = ${value.no};`), "}");
    continue;
  }
  const wanted = (field) => !envelopes.has(name) || kept.has(field.name);
  lines.push(`message ${name} {`);
  for (const member of type.fields.byMember()) {
    if (member.kind === "oneof") {
      lines.push(`  oneof ${member.name} {`, ...member.fields.filter(wanted).map((f) => `    ${fieldLine(f)}`), "  }");
    } else if (member.kind === "map") {
      lines.push(`  map<${scalarNames[member.K]}, ${typeName(member.V)}> ${member.name} = ${member.no};`);
    } else {
      const label = member.repeated ? "repeated" : member.req ? "required" : "optional";
      lines.push(`  ${label} ${fieldLine(member)}`);
    }
  }
  lines.push("}");
}
console.log(lines.join("\n"));
