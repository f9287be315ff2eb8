#!/usr/bin/python3
"""Makes a VITS voice of a published model's size and shape, with random
weights, for measuring what natural voices cost: the speed of synthesis, the
memory of a worker with the voice loaded, the time to load it and to check it.
Its audio is noise; only its cost is real.

    make-vits-voice.py FOLDER

FOLDER receives model.onnx, tokens.txt and lexicon.txt, laid out as
sherpa-onnx's published aishell3 VITS voice is (vits-icefall-zh-aishell3).
Needs Debian's python3-torch and python3-onnx.

The model is the inference half of VITS (Kim et al., "Conditional Variational
Autoencoder with Adversarial Learning for End-to-End Text-to-Speech", 2021)
in the standard configuration of the paper, which icefall's recipes keep
(k2-fsa/icefall, egs/ljspeech/TTS/vits/vits.py, the generator's defaults):

  text encoder   token embedding of 192, 6 transformer layers with 2 heads,
                 relative positions within a window of 4, feed-forward
                 convolutions of 768 filters and kernel 3, a projection to
                 the prior's mean and log-scale (192 each)
  duration       the paper's plain (deterministic) duration predictor: two
                 convolutions of 256 filters, kernel 3, each with a layer
                 norm; not the stochastic one (its flows cost little beside
                 the decoder, and what is measured is the cost)
  flow           4 residual coupling layers (mean only) of 192 channels, each
                 a WaveNet of 4 layers, kernel 5, with a flip between them
  decoder        HiFi-GAN V1: 512 channels at the start, upsampling 8, 8, 2,
                 2 (kernels 16, 16, 4, 4; a hop of 256 samples), residual
                 blocks of kernels 3, 7, 11 with dilations 1, 3, 5
  speakers       174 speakers (aishell3's), an embedding of 256 that
                 conditions the duration predictor, the flow and the decoder

The posterior encoder is left out: only training uses it. The durations are
made realistic by the duration predictor's last bias (about 7 frames, 80 ms,
a token: a syllable of an initial, a final and a boundary token a quarter
of a second), so that the model says a text in about the time a person does.

The graph has the inputs and outputs sherpa-onnx 1.13.4 gives a VITS model,
by position: x (int64 [1, N]), x_length (int64 [1]), noise_scale,
length_scale, noise_scale_w (float [1]), sid (int64 [1]); output y (float
[1, 1, samples]). The noise is drawn in the graph (RandomNormalLike), as the
published models draw theirs. Metadata: sample_rate 22050 (the paper's),
n_speakers, language "Chinese", comment, add_blank 0.
"""
import math
import os
import sys

import onnx
import torch
from torch import nn
from torch.nn import functional as F

SAMPLE_RATE = 22050
HIDDEN = 192
FILTER = 768
HEADS = 2
LAYERS = 6
WINDOW = 4
SPEAKERS = 174
SPEAKER_CHANNELS = 256
FRAMES_PER_TOKEN = 7.0

INITIALS = ["b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h", "j", "q", "x",
            "zh", "ch", "sh", "r", "z", "c", "s", "^"]
# The finals as aishell3's table splits syllables (zhi → zh iii, zi → z ii,
# ju → j v, liu → l iou, yin → ^ in).
FINALS = ["a", "ai", "an", "ang", "ao", "e", "ei", "en", "eng", "er", "i", "ia", "ian", "iang", "iao", "ie",
          "ii", "iii", "in", "ing", "io", "iong", "iou", "o", "ong", "ou", "u", "ua", "uai", "uan", "uang",
          "uei", "uen", "ueng", "uo", "v", "van", "ve", "vn"]


def conv(cin, cout, kernel, dilation=1, **kw):
    # Weights scaled to keep activations of unit size through the stacks,
    # as trained weights do: random weights of PyTorch's default scale
    # shrink the signal towards subnormal numbers, which a processor
    # computes far more slowly, and the measure would be of that.
    layer = nn.Conv1d(cin, cout, kernel, dilation=dilation, padding=dilation * (kernel - 1) // 2, **kw)
    nn.init.normal_(layer.weight, 0.0, 1.0 / math.sqrt(cin * kernel))
    if layer.bias is not None:
        nn.init.zeros_(layer.bias)
    return layer


class ChannelNorm(nn.Module):
    """A layer norm over the channels of [B, C, T]."""

    def __init__(self, channels):
        super().__init__()
        self.norm = nn.LayerNorm(channels)

    def forward(self, x):
        return self.norm(x.transpose(1, 2)).transpose(1, 2)


class RelativeAttention(nn.Module):
    """Multi-head self-attention with relative position embeddings of keys
    and values within a window, shared by the heads (VITS's text encoder)."""

    def __init__(self):
        super().__init__()
        self.q, self.k, self.v, self.o = (conv(HIDDEN, HIDDEN, 1) for _ in range(4))
        depth = HIDDEN // HEADS
        self.rel_k = nn.Parameter(torch.randn(2 * WINDOW + 1, depth) * depth ** -0.5)
        self.rel_v = nn.Parameter(torch.randn(2 * WINDOW + 1, depth) * depth ** -0.5)

    def forward(self, x, bias):
        depth = HIDDEN // HEADS
        heads = lambda t: t.view(1, HEADS, depth, -1).transpose(2, 3)  # [1, H, T, D]
        q = heads(self.q(x)) / math.sqrt(depth)
        k = heads(self.k(x))
        v = heads(self.v(x))
        # Which relative position each pair of positions has, one-hot,
        # nothing outside the window: [T, T, 2W+1].
        t = torch.arange(x.shape[2], device=x.device)
        offset = t.unsqueeze(0) - t.unsqueeze(1)
        slots = torch.arange(-WINDOW, WINDOW + 1, device=x.device)
        onehot = (offset.unsqueeze(-1) == slots).to(x.dtype)
        scores = torch.matmul(q, k.transpose(2, 3))
        scores = scores + torch.einsum("bhtr,tsr->bhts", torch.matmul(q, self.rel_k.t()), onehot)
        weights = torch.softmax(scores + bias, dim=-1)
        out = torch.matmul(weights, v) + torch.matmul(torch.einsum("bhts,tsr->bhtr", weights, onehot), self.rel_v)
        return self.o(out.transpose(2, 3).reshape(1, HIDDEN, -1))


class TextEncoder(nn.Module):
    def __init__(self, vocabulary):
        super().__init__()
        self.embedding = nn.Embedding(vocabulary, HIDDEN)
        nn.init.normal_(self.embedding.weight, 0.0, HIDDEN ** -0.5)
        self.attention = nn.ModuleList(RelativeAttention() for _ in range(LAYERS))
        self.norm1 = nn.ModuleList(ChannelNorm(HIDDEN) for _ in range(LAYERS))
        self.ffn1 = nn.ModuleList(conv(HIDDEN, FILTER, 3) for _ in range(LAYERS))
        self.ffn2 = nn.ModuleList(conv(FILTER, HIDDEN, 3) for _ in range(LAYERS))
        self.norm2 = nn.ModuleList(ChannelNorm(HIDDEN) for _ in range(LAYERS))
        self.projection = conv(HIDDEN, 2 * HIDDEN, 1)

    def forward(self, tokens, mask):
        x = (self.embedding(tokens) * math.sqrt(HIDDEN)).transpose(1, 2) * mask  # [1, C, N]
        bias = (1.0 - mask.unsqueeze(2)) * -1e4  # padding is attended to by none
        for i in range(LAYERS):
            x = self.norm1[i](x + self.attention[i](x, bias))
            x = self.norm2[i](x + self.ffn2[i](torch.relu(self.ffn1[i](x))))
        stats = self.projection(x)
        return x * mask, stats[:, :HIDDEN], stats[:, HIDDEN:]


class DurationPredictor(nn.Module):
    def __init__(self):
        super().__init__()
        self.condition = conv(SPEAKER_CHANNELS, HIDDEN, 1)
        self.conv1 = conv(HIDDEN, 256, 3)
        self.norm1 = ChannelNorm(256)
        self.conv2 = conv(256, 256, 3)
        self.norm2 = ChannelNorm(256)
        self.projection = conv(256, 1, 1)
        nn.init.normal_(self.projection.weight, 0.0, 0.01)
        nn.init.constant_(self.projection.bias, math.log(FRAMES_PER_TOKEN))

    def forward(self, x, g):
        x = x.detach() + self.condition(g)
        x = self.norm1(torch.relu(self.conv1(x)))
        x = self.norm2(torch.relu(self.conv2(x)))
        return self.projection(x)


class WaveNet(nn.Module):
    def __init__(self, channels, kernel, layers):
        super().__init__()
        self.channels = channels
        self.layers = layers
        self.inputs = nn.ModuleList(conv(channels, 2 * channels, kernel) for _ in range(layers))
        self.res_skip = nn.ModuleList(conv(channels, 2 * channels if i < layers - 1 else channels, 1)
                                      for i in range(layers))
        self.condition = conv(SPEAKER_CHANNELS, 2 * channels * layers, 1)

    def forward(self, x, g):
        out = torch.zeros_like(x)
        g = self.condition(g)
        for i in range(self.layers):
            a = self.inputs[i](x) + g[:, 2 * self.channels * i:2 * self.channels * (i + 1)]
            acts = torch.tanh(a[:, :self.channels]) * torch.sigmoid(a[:, self.channels:])
            rs = self.res_skip[i](acts)
            if i < self.layers - 1:
                x = x + rs[:, :self.channels]
                out = out + rs[:, self.channels:]
            else:
                out = out + rs
        return out


class Coupling(nn.Module):
    """A residual coupling layer, mean only, run in reverse (inference)."""

    def __init__(self):
        super().__init__()
        half = HIDDEN // 2
        self.pre = conv(half, HIDDEN, 1)
        self.wavenet = WaveNet(HIDDEN, 5, 4)
        self.post = conv(HIDDEN, half, 1)
        nn.init.normal_(self.post.weight, 0.0, 0.01)

    def forward(self, x, g):
        half = HIDDEN // 2
        x0, x1 = x[:, :half], x[:, half:]
        mean = self.post(self.wavenet(self.pre(x0), g))
        return torch.cat([x0, x1 - mean], 1)


class ResBlock(nn.Module):
    def __init__(self, channels, kernel):
        super().__init__()
        self.dilated = nn.ModuleList(conv(channels, channels, kernel, d) for d in (1, 3, 5))
        self.plain = nn.ModuleList(conv(channels, channels, kernel) for _ in range(3))

    def forward(self, x):
        for c1, c2 in zip(self.dilated, self.plain):
            x = x + c2(F.leaky_relu(c1(F.leaky_relu(x, 0.1)), 0.1))
        return x


class HiFiGan(nn.Module):
    RATES = (8, 8, 2, 2)
    KERNELS = (16, 16, 4, 4)

    def __init__(self):
        super().__init__()
        self.pre = conv(HIDDEN, 512, 7)
        self.condition = conv(SPEAKER_CHANNELS, 512, 1)
        self.ups = nn.ModuleList()
        self.blocks = nn.ModuleList()
        channels = 512
        for rate, kernel in zip(self.RATES, self.KERNELS):
            up = nn.ConvTranspose1d(channels, channels // 2, kernel, rate, padding=(kernel - rate) // 2)
            nn.init.normal_(up.weight, 0.0, 1.0 / math.sqrt(channels * kernel / rate))
            nn.init.zeros_(up.bias)
            self.ups.append(up)
            channels //= 2
            self.blocks.append(nn.ModuleList(ResBlock(channels, k) for k in (3, 7, 11)))
        self.post = conv(channels, 1, 7, bias=False)

    def forward(self, z, g):
        x = self.pre(z) + self.condition(g)
        for up, blocks in zip(self.ups, self.blocks):
            x = up(F.leaky_relu(x, 0.1))
            x = sum(block(x) for block in blocks) / len(blocks)
        return torch.tanh(self.post(F.leaky_relu(x)))


class Vits(nn.Module):
    def __init__(self, vocabulary):
        super().__init__()
        self.encoder = TextEncoder(vocabulary)
        self.durations = DurationPredictor()
        self.flows = nn.ModuleList(Coupling() for _ in range(4))
        self.decoder = HiFiGan()
        self.speakers = nn.Embedding(SPEAKERS, SPEAKER_CHANNELS)

    def forward(self, x, x_length, noise_scale, length_scale, noise_scale_w, sid):
        g = self.speakers(sid).unsqueeze(-1)  # [1, G, 1]
        mask = (torch.arange(x.shape[1], device=x.device) < x_length).to(torch.float32).view(1, 1, -1)
        hidden, mean, log_scale = self.encoder(x, mask)
        # The plain predictor draws no noise: noise_scale_w only keeps its
        # place among the inputs.
        log_w = self.durations(hidden, g) + 0.0 * noise_scale_w
        frames = torch.ceil(torch.exp(log_w) * mask * length_scale)[0, 0].long()  # [N]
        ends = torch.cumsum(frames, 0)
        starts = ends - frames
        t = torch.arange(ends[-1], device=x.device).unsqueeze(1)
        path = ((t >= starts.unsqueeze(0)) & (t < ends.unsqueeze(0))).to(mean.dtype)  # [T, N]
        mean = torch.matmul(mean, path.t())
        log_scale = torch.matmul(log_scale, path.t())
        z = mean + torch.randn_like(mean) * torch.exp(log_scale) * noise_scale
        for flow in reversed(self.flows):
            z = flow(torch.flip(z, [1]), g)
        return self.decoder(z, g)


def tokens_table():
    symbols = ["_", "sil", "eos", "sp", "#0", "#1", "#2", "#3"] + INITIALS
    symbols += [final + str(tone) for final in FINALS for tone in range(1, 6)]
    return symbols


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    symbols = tokens_table()
    torch.manual_seed(20261215)
    model = Vits(len(symbols)).eval()
    parameters = sum(p.numel() for p in model.parameters())
    parts = {name: sum(p.numel() for p in getattr(model, name).parameters())
             for name in ("encoder", "durations", "flows", "decoder", "speakers")}
    inputs = (torch.randint(8, len(symbols), (1, 40)), torch.tensor([40]), torch.tensor([0.667]),
              torch.tensor([1.0]), torch.tensor([0.8]), torch.tensor([0]))
    path = os.path.join(folder, "model.onnx")
    with torch.no_grad():
        y = model(*inputs)
        torch.onnx.export(model, inputs, path, opset_version=13,
                          input_names=["x", "x_length", "noise_scale", "length_scale", "noise_scale_w", "sid"],
                          output_names=["y"], dynamic_axes={"x": {1: "N"}, "y": {2: "T"}})
    exported = onnx.load(path)
    onnx.helper.set_model_props(exported, {
        "model_type": "vits",
        "comment": "tembrix benchmark voice (random weights)",
        "language": "Chinese",
        "add_blank": "0",
        "n_speakers": str(SPEAKERS),
        "sample_rate": str(SAMPLE_RATE),
    })
    onnx.save(exported, path)
    with open(os.path.join(folder, "tokens.txt"), "w", encoding="utf-8") as out:
        for number, symbol in enumerate(symbols):
            out.write(f"{symbol} {number}\n")
    # A few single characters, as aishell3's lexicon has them; the program
    # gives the voice a lexicon of its own, so these only complete the layout.
    with open(os.path.join(folder, "lexicon.txt"), "w", encoding="utf-8") as out:
        for word, spelled in (("你", "n i3 #0"), ("好", "h ao3 #0"), ("中", "zh ong1 #0"), ("文", "^ uen2 #0")):
            out.write(f"{word} {spelled}\n")
    print(f"parameters {parameters} ({', '.join(f'{k} {v}' for k, v in parts.items())}); "
          f"tokens {len(symbols)}; test run: 40 tokens -> {y.shape[-1]} samples, "
          f"peak {float(y.abs().max()):.3f}; model.onnx {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
