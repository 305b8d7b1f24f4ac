// A stand-in agent host for the tests, written on Node's own crypto alone, apart from the client: it makes its
// keys, signs credential forms and opens what the client sealed. It reads one JSON request on stdin and writes one
// JSON answer on stdout.
//
//   {"command": "keys"}                                  -> {sealing: {public, private}, signing: {public, private}}
//   {"command": "sign", "form": {...}, "signing": {...}} -> the form with schema_digest (unless given), signing_key,
//                                                           fingerprint and signature
//   {"command": "open", "sealed": {...}, "sealing": {...}, "form": {...}}  protocol 2
//   {"command": "open", "sealed": {...}, "sealing": {...}, "request": {...}}  protocol 1
//                                                        -> {plaintext}
import crypto from 'node:crypto';

const schemaNames = {
    password_pair: ['password_pair', 'username', 'password', 'save_connection'],
    api_key: ['api_key', 'value', 'save_connection'],
    otp: ['otp', 'value'],
};

const signedKeys = [
    'protocol_version', 'id', 'org_id', 'agent_id', 'owner_id', 'host_id', 'key_version',
    'authorization_session_id', 'authorization_request_id', 'invocation_id', 'operation_digest',
    'conversation_id', 'connection_id', 'credential_version', 'schema', 'schema_digest', 'title', 'target',
    'purpose', 'public_key', 'expires_unix',
];

function textOf(value) {
    if (value === undefined || value === null) return 'null';
    if (typeof value === 'string') return value;
    if (typeof value === 'boolean') return value ? 'true' : 'false';
    if (Number.isInteger(value)) return String(value);
    throw new Error(`no text form for ${JSON.stringify(value)}`);
}

function fields(texts) {
    return Buffer.concat(texts.map((text) => {
        const utf8 = Buffer.from(text, 'utf8');
        return Buffer.concat([Buffer.from(`${utf8.length}:`, 'utf8'), utf8]);
    }));
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

function signedBytes(form) {
    return fields(['velmaro-credential-form-v2', ...signedKeys.map((key) => textOf(form[key]))]);
}

function rawPublic(keyObject) {
    return Buffer.from(keyObject.export({ format: 'jwk' }).x, 'base64url');
}

function keyPair(type) {
    const { publicKey, privateKey } = crypto.generateKeyPairSync(type);
    return {
        public: rawPublic(publicKey).toString('base64'),
        private: privateKey.export({ format: 'der', type: 'pkcs8' }).toString('base64'),
    };
}

const privateKey = (pair) =>
    crypto.createPrivateKey({ key: Buffer.from(pair.private, 'base64'), format: 'der', type: 'pkcs8' });

function sign(form, signing) {
    const signed = { ...form };
    if (signed.schema_digest === undefined) signed.schema_digest = sha256(fields(schemaNames[signed.schema]));
    const signingKey = Buffer.from(signing.public, 'base64');
    signed.signing_key = signingKey.toString('base64');
    signed.fingerprint = sha256(signingKey);
    signed.signature = crypto.sign(null, signedBytes(signed), privateKey(signing)).toString('base64');
    return signed;
}

function open(sealed, sealing, { form, request }) {
    const context = Buffer.from(form
        ? `velmaro-secure-input-v2:${sha256(signedBytes(form))}`
        : `velmaro-secure-input-v1:${textOf(request.id)}`, 'utf8');
    const ephemeral = crypto.createPublicKey({
        key: { kty: 'OKP', crv: 'X25519', x: Buffer.from(sealed.public_key, 'base64').toString('base64url') },
        format: 'jwk',
    });
    const secret = crypto.diffieHellman({ privateKey: privateKey(sealing), publicKey: ephemeral });
    const key = Buffer.from(crypto.hkdfSync('sha256', secret, Buffer.alloc(0), context, 32));
    const body = Buffer.from(sealed.ciphertext, 'base64');
    const decipher = crypto.createDecipheriv('aes-256-gcm', key, Buffer.from(sealed.nonce, 'base64'));
    decipher.setAAD(context);
    decipher.setAuthTag(body.subarray(body.length - 16));
    const plaintext = Buffer.concat([decipher.update(body.subarray(0, body.length - 16)), decipher.final()]);
    return plaintext.toString('utf8');
}

let input = '';
for await (const chunk of process.stdin) input += chunk;
const request = JSON.parse(input);
let answer;
switch (request.command) {
case 'keys':
    answer = { sealing: keyPair('x25519'), signing: keyPair('ed25519') };
    break;
case 'sign':
    answer = sign(request.form, request.signing);
    break;
case 'open':
    answer = { plaintext: open(request.sealed, request.sealing, request) };
    break;
default:
    throw new Error(`unknown command ${request.command}`);
}
process.stdout.write(JSON.stringify(answer));
