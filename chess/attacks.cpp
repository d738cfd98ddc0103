/*
 * Builds the lookup tables behind rook_attacks and bishop_attacks. At compile time make_magics
 * turns the multipliers and masks into one magic_entry per square, giving each square its own
 * block in a shared attack array. At run time init_magic_tables goes through every subset of each
 * mask, works out the attacks by scanning rays, and stores them in the slot that magic_index
 * names. Until it has run, the attack arrays hold zeros and lookups return empty sets.
 */
#include "chess/attacks.h"

namespace varnik {
namespace {

// Multipliers found once by a random search over sparse 64-bit numbers; every subset of each
// square's mask lands in a slot shared only by subsets with the same attack set.
constexpr std::array<bitboard, 64> rook_multipliers = {
    0x8080008040002010ULL, 0x00c0004020011000ULL, 0x2080081000842000ULL, 0x0200044110200a00ULL, 0x0680080042800400ULL,
    0x0280040001800200ULL, 0x8080008002000100ULL, 0x2480044880002100ULL, 0x0031802240008000ULL, 0x2480802000400080ULL,
    0x4012004022001080ULL, 0x0202004200100821ULL, 0x0202002012000408ULL, 0x4806002810220004ULL, 0x3004002124085002ULL,
    0x0012000100804422ULL, 0x1000208000804000ULL, 0x2000828020034010ULL, 0x0030410011002004ULL, 0x8008010100201000ULL,
    0x4008010005008910ULL, 0x2011010002040008ULL, 0x0000040002813008ULL, 0x0008020000841267ULL, 0x2000400080008020ULL,
    0x0010004040002002ULL, 0xe0c0100080200080ULL, 0x0800100080080084ULL, 0x2028080100100500ULL, 0x0412008080040002ULL,
    0x004500050002000cULL, 0x8040005200088c01ULL, 0x0000400020800081ULL, 0x8080200080804000ULL, 0x0000200088801000ULL,
    0x2120100021000900ULL, 0x0020040080800800ULL, 0x4000800200800400ULL, 0x0044614804001210ULL, 0x0028004082000401ULL,
    0x640a748040028001ULL, 0x0840004081050022ULL, 0x8090040800a0a000ULL, 0x0100100021010008ULL, 0x00020004100a0020ULL,
    0x2012044010080120ULL, 0x0100011082040028ULL, 0x1406008420420001ULL, 0x0041298010400180ULL, 0x8040002000500040ULL,
    0x0012001044802200ULL, 0x0000100080080080ULL, 0x8400080004008080ULL, 0x0002000400028080ULL, 0x8016002184280200ULL,
    0x2080408100540a00ULL, 0x1c84c35102002082ULL, 0x0001014002608013ULL, 0x0060102000084101ULL, 0x0021001000062009ULL,
    0x44a2000990042002ULL, 0x1002000401100802ULL, 0x0000208110020804ULL, 0x8010408409044026ULL,
};

// Indexed by square, a1 first, like the rook list. A multiplier is tied to its square's mask: if
// bishop_mask changes, nothing guarantees that subsets with different attacks still get different
// slots.
constexpr std::array<bitboard, 64> bishop_multipliers = {
    0x8040020084009082ULL, 0x0103420401020000ULL, 0x0028484440800204ULL, 0x4c31040280020005ULL, 0x0002121020040400ULL,
    0x0002015008002040ULL, 0x1141010820045001ULL, 0x8009040202120300ULL, 0x400910202200a208ULL, 0x0040049842a40880ULL,
    0x0448241134010e08ULL, 0x0103044400802020ULL, 0x0402011040000010ULL, 0x0010091002100002ULL, 0x01004d0090842028ULL,
    0x8487484104192000ULL, 0x6120401478023801ULL, 0x0804000210140108ULL, 0x00020c2048044280ULL, 0x08180b8220204000ULL,
    0x000c004210221180ULL, 0x020b004210120512ULL, 0x0c20a00e02012085ULL, 0x4020402304061942ULL, 0x4004200090600140ULL,
    0x9402080050104080ULL, 0x0308280e04080020ULL, 0x0060048188008010ULL, 0x904084000e020208ULL, 0x0040448001101000ULL,
    0x12888c0801240208ULL, 0x0004004190220208ULL, 0x0001904003091800ULL, 0x21009004a008084aULL, 0x8001004100080800ULL,
    0x01a8080800860a00ULL, 0x10400080203a0021ULL, 0xa430010108021000ULL, 0x00014409080c0110ULL, 0x5601411200002200ULL,
    0x0248011008319010ULL, 0x1001009014809100ULL, 0x2001041082101004ULL, 0x01200d4200802810ULL, 0x0000a0120c000484ULL,
    0x4081010112002900ULL, 0x5448080080801423ULL, 0x0084010411000023ULL, 0x9002028228c19218ULL, 0x0009010121208000ULL,
    0x04008900411010a8ULL, 0x0000004020882000ULL, 0x0100441082020410ULL, 0x0000040910010800ULL, 0x8088481000821048ULL,
    0x0004040c524205a1ULL, 0x02c0420804010400ULL, 0x0400082104100490ULL, 0x80080010cb082100ULL, 0x0028022004420880ULL,
    0x124000a00410440cULL, 0x0040002164040820ULL, 0x0210240430047100ULL, 0x6440020400408b09ULL,
};

constexpr bitboard board_edge = file_a | (file_a << 7) | rank_1 | rank_8;

// Each ray loses only its own last square, since a piece there cannot shorten the ray. Removing
// the whole board edge would be wrong for a rook standing on it: from a1 the mask must keep a2 to
// a7 and b1 to g1, 12 squares.
constexpr bitboard rook_mask(square sq) {
  return (ray_north[sq] & ~rank_8) | (ray_south[sq] & ~rank_1) | (ray_east[sq] & ~(file_a << 7)) |
         (ray_west[sq] & ~file_a);
}

// A diagonal meets the board edge only at its last square, so here the whole edge can be removed
// at once. From a1 this leaves b2 to g7, 6 squares and so 64 subsets.
constexpr bitboard bishop_mask(square sq) {
  return (ray_north_east[sq] | ray_south_east[sq] | ray_south_west[sq] | ray_north_west[sq]) & ~board_edge;
}

template <typename mask_function>
constexpr std::array<magic_entry, 64> make_magics(const std::array<bitboard, 64>& multipliers, mask_function mask_of) {
  std::array<magic_entry, 64> entries{};
  unsigned total = 0;
  for (square sq = 0; sq < 64; ++sq) {
    const bitboard mask = mask_of(sq);
    const unsigned bits = popcount_swar(mask);
    // The shift keeps just the top bits of the product, as many as the mask has squares. For a
    // rook on a1 that is 12 bits: shift 52, offset 0 and 4096 slots, so the block of b1 starts at
    // 4096.
    entries[sq] = magic_entry{mask, multipliers[sq], 64 - bits, total};
    total += 1u << bits;
  }
  return entries;
}

constexpr std::size_t table_size(const std::array<magic_entry, 64>& entries) {
  // Blocks are laid out in square order without gaps, so the end of the last one is the size of
  // the whole array. For rooks, h8 starts at 98304 and adds 4096, which gives 102400.
  return entries[63].offset + (std::size_t{1} << (64 - entries[63].shift));
}

// The i-th subset of mask: bit k of i goes to the k-th lowest square of the mask.
bitboard mask_subset(bitboard mask, unsigned i) {
  bitboard subset = 0;
  // Squares leave the mask lowest first while k counts them. With a mask of b1 and c1, i = 2
  // selects c1 alone; letting i run from 0 to 3 gives each of the four subsets once.
  for (unsigned k = 0; mask != 0; ++k, mask = remove_lowest(mask)) {
    if ((i >> k) & 1) subset |= square_bit(bitscan(mask));
  }
  return subset;
}

// Attacks along a ray towards higher squares; bit 63 stops an unblocked scan at the edge.
bitboard upward_ray_attacks(const square_table& ray, square sq, bitboard occupancy) {
  // On a ray towards higher squares the nearest blocker is the lowest set bit. The added bit 63
  // also keeps the set from being empty, which bitscan requires, and it is harmless because the
  // upward rays from h8 are empty.
  const square blocker = bitscan((occupancy & ray[sq]) | square_bit(63));
  // The blocker's ray is the tail of the ray from sq, so the XOR leaves the squares up to and
  // including the blocker. From a1 north with a piece on a4, a2-a8 XOR a5-a8 gives a2, a3 and a4.
  return ray[sq] ^ ray[blocker];
}

bitboard downward_ray_attacks(const square_table& ray, square sq, bitboard occupancy) {
  // Towards lower squares the nearest blocker is the highest set bit, hence the reverse scan. Bit
  // 0 plays the part of bit 63 above, as the downward rays from a1 are empty.
  const square blocker = bitscan_reverse((occupancy & ray[sq]) | square_bit(0));
  return ray[sq] ^ ray[blocker];
}

bitboard slow_rook_attacks(square sq, bitboard occupancy) {
  // Each direction must go with the scan that suits its square numbers: north and east raise them,
  // south and west lower them. The wrong scan would find the farthest blocker instead of the
  // nearest.
  return upward_ray_attacks(ray_north, sq, occupancy) | upward_ray_attacks(ray_east, sq, occupancy) |
         downward_ray_attacks(ray_south, sq, occupancy) | downward_ray_attacks(ray_west, sq, occupancy);
}

bitboard slow_bishop_attacks(square sq, bitboard occupancy) {
  return upward_ray_attacks(ray_north_east, sq, occupancy) | upward_ray_attacks(ray_north_west, sq, occupancy) |
         downward_ray_attacks(ray_south_east, sq, occupancy) | downward_ray_attacks(ray_south_west, sq, occupancy);
}

template <typename attack_function>
void fill_table(const std::array<magic_entry, 64>& entries, bitboard* table, attack_function attacks_of) {
  for (square sq = 0; sq < 64; ++sq) {
    const magic_entry& entry = entries[sq];
    const unsigned subsets = 1u << (64 - entry.shift);
    for (unsigned i = 0; i < subsets; ++i) {
      const bitboard occupancy = mask_subset(entry.mask, i);
      // Filling goes through the same magic_index as the lookups, so both agree on the slot
      // whichever variant is compiled in. With multiplication several subsets may share a slot,
      // which is fine as long as their attacks are equal.
      table[magic_index(entry, occupancy)] = attacks_of(sq, occupancy);
    }
  }
}

}  // namespace

constexpr std::array<magic_entry, 64> rook_magic_entries = make_magics(rook_multipliers, rook_mask);
constexpr std::array<magic_entry, 64> bishop_magic_entries = make_magics(bishop_multipliers, bishop_mask);
// These checks tie the array sizes declared in the header to the masks; a mask change that alters
// the total stops the build instead of letting fill_table write past the end.
static_assert(table_size(rook_magic_entries) == rook_attack_table_size);
static_assert(table_size(bishop_magic_entries) == bishop_attack_table_size);

// The initialisers are compile-time constants, so these arrays are ready before any code runs;
// only the attack arrays below wait for init_magic_tables.
const std::array<magic_entry, 64> rook_magics = rook_magic_entries;
const std::array<magic_entry, 64> bishop_magics = bishop_magic_entries;
bitboard rook_attack_table[rook_attack_table_size];
bitboard bishop_attack_table[bishop_attack_table_size];

void init_magic_tables() {
  fill_table(rook_magics, rook_attack_table, slow_rook_attacks);
  fill_table(bishop_magics, bishop_attack_table, slow_bishop_attacks);
}

}  // namespace varnik
